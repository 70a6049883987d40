/*
 * Models one edit step as an immutable value: the file, the selected clip, its own split points
 * (clips), points it can redo, points carried over from before a cut, and shared links to a
 * previous step and a redo step. Each edit returns a new value through copyWith. Split, undo and
 * redo of points keep the file, while deleteClip starts a value for a new file that holds the old
 * one as its previous step. These links form the undo and redo chains whose files dispose removes.
 */
#include "app/timeline_editor/video_entity.h"

#include <QFile>

#include <algorithm>

namespace vandrel::timeline_editor {

namespace {

// Empty paths are skipped.
void removeFiles(const QStringList& files)
{
    // Clean-up: a file that is already gone or cannot be removed changes nothing for the user.
    for (const auto& file : files) {
        if (!file.isEmpty()) {
            QFile::remove(file);
        }
    }
}

} // namespace

// The split points are both point lists merged and sorted. A missing thumbnail list is replaced,
// so m_thumbnails is never null.
VideoEntity::VideoEntity(QString file, std::optional<int> selectIndex, std::shared_ptr<QStringList> thumbnails,
    QList<Duration> clips, QList<Duration> redoClips, QList<Duration> previousClips, Step previousStep, Step redoStep)
    : m_file(std::move(file))
    , m_selectIndex(selectIndex)
    , m_thumbnails(thumbnails ? std::move(thumbnails) : std::make_shared<QStringList>())
    , m_clips(std::move(clips))
    , m_redoClips(std::move(redoClips))
    , m_previousClips(std::move(previousClips))
    , m_previousStep(std::move(previousStep))
    , m_redoStep(std::move(redoStep))
{
    m_splitPoints = m_clips + m_previousClips;
    std::sort(m_splitPoints.begin(), m_splitPoints.end());
}

// Dropping the redo history also removes the redo step's files, including its own file.
// selectIndex is taken from args as is, so any copy that does not set it comes out unselected; the
// file, thumbnail list and carried points are always kept.
VideoEntity VideoEntity::copyWith(const CopyArgs& args) const
{
    if (args.clearRedo && m_redoStep) {
        m_redoStep->dispose(true);
    }
    QList<Duration> redoClips = args.clearRedo ? QList<Duration> {} : args.redoClips.value_or(m_redoClips);
    Step previous = args.clearPreviousStep ? Step {} : args.previousStep.value_or(m_previousStep);
    Step redo = (args.clearRedo || args.clearRedoStep) ? Step {} : args.redoStep.value_or(m_redoStep);
    return VideoEntity(m_file, args.selectIndex, m_thumbnails, args.clips.value_or(m_clips), std::move(redoClips),
        m_previousClips, std::move(previous), std::move(redo));
}

VideoEntity VideoEntity::withSelection(std::optional<int> selectIndex) const
{
    CopyArgs args;
    args.selectIndex = selectIndex;
    return copyWith(args);
}

VideoEntity VideoEntity::unselect() const
{
    return withSelection(std::nullopt);
}

// Selects the new point's place among all points: own [1s] and carried [3s], split at 2s, give
// [1s, 2s, 3s] and selection 1.
VideoEntity VideoEntity::split(Duration position) const
{
    auto clips = m_clips;
    clips.append(position);
    auto all = clips + m_previousClips;
    std::sort(all.begin(), all.end());
    CopyArgs args;
    args.selectIndex = int(std::find(all.begin(), all.end(), position) - all.begin());
    args.clips = clips;
    args.clearRedo = true;
    return copyWith(args);
}

// Shifts later points back by the length cut out. With points [2s, 5s] and a 10s video, index 0
// cuts 2s and leaves [3s], index 1 cuts 3s and leaves [2s], and index 2 cuts 5s and leaves [2s].
// The remaining points become the new file's carried points.
VideoEntity VideoEntity::deleteClip(Duration videoDuration, int index, const QString& newFile) const
{
    auto points = m_splitPoints;
    const int n = int(points.size());
    Duration cut {};
    if (n == 0) {
        // Nothing marks a clip: there is nothing to cut out of the video.
        cut = Duration {};
    } else if (index <= 0) {
        cut = points.takeFirst();
    } else if (index < n) {
        cut = points[index] - points[index - 1];
        points.removeAt(index - 1);
    } else {
        cut = videoDuration - points.takeLast();
    }
    for (qsizetype i = std::max(index - 1, 0); i < points.size(); ++i) {
        points[i] -= cut;
    }
    CopyArgs args;
    args.clearRedo = true;
    auto previous = std::make_shared<const VideoEntity>(copyWith(args));
    return VideoEntity(newFile, index, {}, {}, {}, std::move(points), std::move(previous), {});
}

// Takes back the last own split point first. Only when none are left does it return the previous
// step, unselected, with this step as its redo step.
std::optional<VideoEntity> VideoEntity::undo() const
{
    if (!m_clips.isEmpty()) {
        auto clips = m_clips;
        auto redoClips = m_redoClips;
        redoClips.append(clips.takeLast());
        CopyArgs args;
        args.clips = clips;
        args.redoClips = redoClips;
        return copyWith(args);
    }
    if (m_previousStep) {
        CopyArgs clear;
        clear.clearPreviousStep = true;
        CopyArgs args;
        args.redoStep = std::make_shared<const VideoEntity>(copyWith(clear));
        return m_previousStep->copyWith(args);
    }
    return std::nullopt;
}

// Mirrors undo: it restores the last undone point, or else moves to the redo step and keeps this
// step as its previous step.
std::optional<VideoEntity> VideoEntity::redo() const
{
    if (!m_redoClips.isEmpty()) {
        auto clips = m_clips;
        auto redoClips = m_redoClips;
        clips.append(redoClips.takeLast());
        CopyArgs args;
        args.clips = clips;
        args.redoClips = redoClips;
        return copyWith(args);
    }
    if (m_redoStep) {
        CopyArgs clear;
        clear.clearRedoStep = true;
        CopyArgs args;
        args.previousStep = std::make_shared<const VideoEntity>(copyWith(clear));
        return m_redoStep->copyWith(args);
    }
    return std::nullopt;
}

// This is const because only the shared list changes; every copy that shares the list sees the new
// paths.
void VideoEntity::setThumbnails(const QStringList& paths) const
{
    *m_thumbnails = paths;
}

// The first step's file is never listed. For O ← A ← B with B current, the list is B's file if
// requested, the thumbnails of B, A and O, and A's file, followed by the thumbnails and files
// along the redo chain.
QStringList VideoEntity::filesToDispose(bool deleteCurrentFile) const
{
    QStringList files;
    if (deleteCurrentFile) {
        files << m_file;
    }
    for (const VideoEntity* step = this; step != nullptr; step = step->m_previousStep.get()) {
        files << *step->m_thumbnails;
        if (step != this && step->m_previousStep) {
            files << step->m_file;
        }
    }
    for (const VideoEntity* step = m_redoStep.get(); step != nullptr; step = step->m_redoStep.get()) {
        files << *step->m_thumbnails << step->m_file;
    }
    return files;
}

void VideoEntity::dispose(bool deleteCurrentFile) const
{
    removeFiles(filesToDispose(deleteCurrentFile));
}

// Points print as whole milliseconds, and linked steps as their file paths only.
QString VideoEntity::toString() const
{
    const auto list = [](const QList<Duration>& points) {
        QStringList texts;
        for (const auto& point : points) {
            texts << QString::number(wholeMilliseconds(point)) + QStringLiteral("ms");
        }
        return QLatin1Char('[') + texts.join(QStringLiteral(", ")) + QLatin1Char(']');
    };
    return QStringLiteral("VideoEntity(file: %1, selectIndex: %2, thumbnails: %3, clips: %4, redoClips: %5, "
                          "previousClips: %6, previousStep: %7, redoStep: %8)")
        .arg(m_file, m_selectIndex ? QString::number(*m_selectIndex) : QStringLiteral("null"))
        .arg(m_thumbnails->size())
        .arg(list(m_clips), list(m_redoClips), list(m_previousClips),
            m_previousStep ? m_previousStep->m_file : QStringLiteral("null"),
            m_redoStep ? m_redoStep->m_file : QStringLiteral("null"));
}

} // namespace vandrel::timeline_editor
