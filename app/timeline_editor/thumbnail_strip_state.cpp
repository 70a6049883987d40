/*
 * Tracks the thumbnail strip of one video step: how many cells the timeline width holds and how
 * wide they are, the cells where split points fall, and the thumbnail file for each interval. It
 * listens to the timeline notifier, and a new duration or a new file starts extraction, reusing
 * the step's stored thumbnails when the list is complete. Each extraction is a coroutine tagged
 * with a generation number. cancelCreateThumbnail raises the generation, so late results from an
 * old run are dropped and their files deleted. Every state change emits changed.
 */
#include "app/timeline_editor/thumbnail_strip_state.h"

#include "app/timeline_editor/media_processor.h"

#include <QFile>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace vandrel::timeline_editor {

namespace {

Q_LOGGING_CATEGORY(lcStrip, "vandrel.timeline_editor.strip")

} // namespace

ThumbnailStripState::ThumbnailStripState(
    services::ValueNotifier<VideoTimeline>& timeline, MediaProcessor& processor, VideoEntity step, QObject* parent)
    : QObject(parent)
    , m_timeline(timeline)
    , m_processor(processor)
    , m_step(std::move(step))
{
    m_listener = m_timeline.addListener([this] { onTimelineChanged(); });
    // Run once now, so a timeline that already has a duration starts extraction straight away.
    onTimelineChanged();
}

ThumbnailStripState::~ThumbnailStripState()
{
    // The notifier may be disposed before this object; the listener is then not removed.
    if (!m_timeline.isDisposed()) {
        m_timeline.removeListener(m_listener);
    }
    cancelCreateThumbnail();
}

void ThumbnailStripState::setStep(const VideoEntity& step)
{
    const bool newFile = step.file() != m_step.file();
    m_step = step;
    if (newFile) {
        // Whatever is being made belongs to the old file; the new one's thumbnails start once the
        // player knows its length.
        cancelCreateThumbnail();
        m_thumbnailPaths.clear();
    }
    recomputeClips();
    emit changed();
}

void ThumbnailStripState::onTimelineChanged()
{
    const auto& timeline = m_timeline.value();
    const bool durationChanged = timeline.videoDuration != m_lastTimeline.videoDuration;
    m_lastTimeline = timeline;
    // A zero duration means the player has not reported a length yet, so nothing is extracted. The
    // same duration with a different file also starts extraction.
    if (timeline.videoDuration != Duration {} && (durationChanged || m_thumbnailsFile != m_step.file())) {
        createThumbnail();
    }
    recomputeClips();
    emit changed();
}

void ThumbnailStripState::recomputeClips()
{
    const double width = m_lastTimeline.width();
    // Example with cells 50 wide: a width of 120 gives 3 cells with the last 20 wide. An exact
    // multiple keeps the last cell at full width.
    m_thumbnailCount = std::max(1, int(std::ceil(width / kCellWidth)));
    const double rest = std::fmod(width, kCellWidth);
    m_lastThumbnailWidth = rest > 1e-9 ? rest : kCellWidth;
    m_clipOffsets.clear();
    m_clipThumbnailIndexes.clear();
    for (const auto& point : m_step.splitPoints()) {
        // The offset in cells, fractional. Its index is the cell that holds the point, capped at
        // the last cell.
        const double offset = m_lastTimeline.millisecondsToScrollOffset(wholeMilliseconds(point)) / kCellWidth;
        m_clipOffsets << offset;
        m_clipThumbnailIndexes << std::min(int(offset), m_thumbnailCount - 1);
    }
}

double ThumbnailStripState::cellWidth(int cell) const
{
    return cell == m_thumbnailCount - 1 ? m_lastThumbnailWidth : kCellWidth;
}

int ThumbnailStripState::expectedThumbnails() const
{
    const qint64 ms = wholeMilliseconds(m_lastTimeline.videoDuration);
    // Duration divided by the interval, rounded up, never below 1. With a 1000 ms interval, 10 500
    // ms needs 11 thumbnails.
    return std::max<qint64>(1, (ms + kThumbnailIntervalMs - 1) / kThumbnailIntervalMs);
}

std::optional<QString> ThumbnailStripState::thumbnailOfCell(int cell) const
{
    // Maps the cell's left edge to a time and then to an interval index, capped at the last
    // expected thumbnail.
    const qint64 ms = m_lastTimeline.scrollOffsetToMilliseconds(cell * kCellWidth);
    const auto index = std::min<qint64>(ms / kThumbnailIntervalMs, expectedThumbnails() - 1);
    // A thumbnail not delivered yet, or a slot left empty, gives none and the cell shows the
    // placeholder.
    if (index >= m_thumbnailPaths.size() || m_thumbnailPaths.at(index).isEmpty()) {
        return std::nullopt;
    }
    return m_thumbnailPaths.at(index);
}

// Example with 12 cells and splits in cells 3 and 7: selection 0 gives (0,3), 1 gives (3,7) and 2
// gives (7,11).
std::optional<std::pair<int, int>> ThumbnailStripState::selectToThumbnailIndex() const
{
    const auto selection = m_step.selectIndex();
    if (!selection) {
        return std::nullopt;
    }
    const int n = int(m_clipThumbnailIndexes.size());
    const int s = *selection;
    if (n == 0) {
        // With no split points, one clip spans the whole strip.
        return std::make_pair(0, m_thumbnailCount - 1);
    }
    if (s <= 0) {
        return std::make_pair(0, m_clipThumbnailIndexes[0]);
    }
    if (s < n) {
        return std::make_pair(m_clipThumbnailIndexes[s - 1], m_clipThumbnailIndexes[s]);
    }
    return std::make_pair(m_clipThumbnailIndexes[n - 1], m_thumbnailCount - 1);
}

int ThumbnailStripState::thumbnailToSelectIndex(int cell, double x) const
{
    // By time, so the answer does not depend on how cells and points happen to line up.
    const qint64 ms = m_lastTimeline.scrollOffsetToMilliseconds(cell * kCellWidth + x);
    const auto& points = m_step.splitPoints();
    // Counts the split points at or before the time. With points at 2000 and 5000 ms, a tap at
    // 3000 ms selects clip 1.
    return int(std::count_if(points.begin(), points.end(), [ms](Duration p) { return wholeMilliseconds(p) <= ms; }));
}

void ThumbnailStripState::cancelCreateThumbnail()
{
    // The running extraction stops at once; the thumbnails it delivered belong to their step.
    ++m_generation;
    m_extracting = false;
    // The member is cleared before cancel is called.
    if (auto token = std::exchange(m_extraction, nullptr)) {
        token->cancel();
    }
}

void ThumbnailStripState::createThumbnail()
{
    cancelCreateThumbnail();
    m_thumbnailPaths.clear();
    m_thumbnailsFile = m_step.file();
    const int expected = expectedThumbnails();
    // A complete list with no empty slot is reused without extracting again.
    if (m_step.thumbnails().size() >= expected && !m_step.thumbnails().contains(QString())) {
        m_thumbnailPaths = m_step.thumbnails();
        return;
    }
    // A list cut short by an earlier cancel is made again from the start.
    for (const auto& path : m_step.thumbnails()) {
        // Files from the partial list are deleted before the list is cleared, so they are not left
        // on disk.
        if (!path.isEmpty()) {
            QFile::remove(path);
        }
    }
    m_step.setThumbnails({});
    // The generation passed here is the one just raised by cancelCreateThumbnail, so later cancels
    // make this run stale.
    extract(m_generation, m_step, wholeMilliseconds(m_lastTimeline.videoDuration));
}

QCoro::Task<> ThumbnailStripState::extract(quint64 generation, VideoEntity step, qint64 durationMs)
{
    QPointer<ThumbnailStripState> self(this);
    auto token = std::make_shared<platform::CancelToken>();
    m_extraction = token;
    m_extracting = true;
    // The same rounded-up count as expectedThumbnails, taken from the duration passed in.
    const int count = int((durationMs + kThumbnailIntervalMs - 1) / kThumbnailIntervalMs);
    QStringList made;
    const auto onThumbnail = [&, self, token](int index, MediaResult result) {
        // A result from a run that is cancelled, superseded or outlived by this object is dropped,
        // and its file is deleted.
        if (!self || token->isCancelled() || m_generation != generation) {
            if (result.succeeded()) {
                QFile::remove(result.path);
            }
            return;
        }
        if (!result.succeeded()) {
            qCDebug(lcStrip) << "no thumbnail at" << index * kThumbnailIntervalMs << "ms:" << toString(*result.error);
        }
        // A slot without a thumbnail stays empty, so later thumbnails keep their times; its cell
        // shows the placeholder.
        while (made.size() < index) {
            made << QString();
        }
        made << result.path;
        // Both the extraction's own step and the visible path list receive the list as it stands
        // so far.
        step.setThumbnails(made);
        m_thumbnailPaths = made;
        emit changed();
    };
    // The interval is passed in seconds.
    co_await m_processor.extractThumbnails(
        kThumbnailMaxWidth, step.file(), static_cast<double>(kThumbnailIntervalMs) / 1000.0, count, onThumbnail, token);
    // After a cancel or a newer run, the members belong to that run and are left alone.
    if (!self || m_generation != generation) {
        co_return;
    }
    // Only a run that finished without a cancel clears the token and the extracting flag itself.
    m_extraction = nullptr;
    m_extracting = false;
    emit changed();
}

} // namespace vandrel::timeline_editor
