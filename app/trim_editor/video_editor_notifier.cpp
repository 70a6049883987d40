/*
 * Keeps the editor's state and runs the edits. Each setter goes through update, which emits
 * stateChanged only on a real change. trimVideo and eraseVideo check disk space, probe the current
 * video, build a KeptRangesCommand, run it through MediaProcessor, and report through exactly one
 * of three callbacks. The first path given to addVideoFile is the input; later ones are adopted
 * outputs appended to tempFilePaths, whose newest entry undoVideo pops again. Outputs are held in
 * TempFileHolds from the moment a run is prepared, stay in m_pendingOutputs until adopted, and go
 * through removeSoon when dropped, undone or left behind at destruction.
 */
#include "app/trim_editor/video_editor_notifier.h"

#include "app/plugins/storage_utility/storage_utility.h"
#include "app/services/media/kept_ranges_command.h"
#include "app/services/media/stream_copy_cut.h"
#include "app/services/utility/path_utils.h"
#include "app/trim_editor/app_error.h"
#include "app/trim_editor/duration_extension.h"
#include "app/trim_editor/trim_commands.h"
#include "app/trim_editor/video_thumbnail.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

#include <chrono>
#include <cmath>

namespace vandrel::trim_editor {

namespace {

Q_LOGGING_CATEGORY(lcTrimEditor, "vandrel.trim_editor")

constexpr auto kBatchStagger = std::chrono::milliseconds(200);
// Twenty attempts 250 ms apart: a locked file is retried for about 4.75 s after the first try.
constexpr int kRemoveAttempts = 20;
constexpr auto kRemoveRetry = std::chrono::milliseconds(250);

// Deletes the file from the event loop, retrying while something (the player on Windows) still
// has it open. Failures are not reported. A name that an editor has claimed again meanwhile
// belongs to its new run and is left alone.
void removeSoon(const QString& path, int attemptsLeft = kRemoveAttempts)
{
    // The first attempt only waits for the event loop; every later one waits kRemoveRetry.
    QTimer::singleShot(attemptsLeft == kRemoveAttempts ? std::chrono::milliseconds(0) : kRemoveRetry,
        QCoreApplication::instance(), [path, attemptsLeft] {
            if (services::TempFileHolds::isHeld(path)) {
                return;
            }
            // The chain stops as soon as the file is gone, whoever removed it.
            if (!QFile::remove(path) && QFileInfo::exists(path) && attemptsLeft > 1) {
                removeSoon(path, attemptsLeft - 1);
            }
        });
}

QString tempFile(const QString& name)
{
    return QDir(services::PathUtils::getTempDirectory()).filePath(name);
}

} // namespace

VideoEditorNotifier::VideoEditorNotifier(QObject* parent)
    : QObject(parent)
{
}

VideoEditorNotifier::~VideoEditorNotifier()
{
    if (m_thumbnailsCancel) {
        // The extraction coroutine shares this token, so it can still read the token after this
        // object is destroyed and stops there.
        m_thumbnailsCancel->cancel();
    }
    for (const auto run : std::as_const(m_runs)) {
        MediaProcessor::instance().kill(run);
    }
    // The processes die first; what they were writing, or wrote and nobody took, goes after them.
    for (const auto& path : std::as_const(m_pendingOutputs)) {
        removeSoon(path);
    }
}

void VideoEditorNotifier::update(const std::function<void(VideoEditorState&)>& change)
{
    VideoEditorState next = m_state;
    change(next);
    if (next == m_state) {
        return;
    }
    m_state = std::move(next);
    emit stateChanged();
}

void VideoEditorNotifier::hold(const QString& path)
{
    // One hold per path: a second hold is a no-op, and the hold lasts as long as its entry in
    // m_holds.
    if (m_holds.find(path) == m_holds.end()) {
        m_holds.emplace(path, services::TempFileHolds::hold(path));
    }
}

void VideoEditorNotifier::addVideoFile(const QString& path)
{
    if (!m_state.videoFilePath) {
        update([&](VideoEditorState& s) { s.videoFilePath = path; });
        return;
    }
    // An adopted output leaves m_pendingOutputs, so the destructor no longer deletes it.
    m_pendingOutputs.remove(path);
    hold(path);
    update([&](VideoEditorState& s) { s.tempFilePaths.append(path); });
}

void VideoEditorNotifier::loadVideoThumbnails(int count, Duration duration, const QString& path)
{
    if (m_thumbnailsCancel) {
        // This stops an extraction still running for the previous video.
        m_thumbnailsCancel->cancel();
    }
    m_thumbnailsCancel = std::make_shared<platform::CancelToken>();
    update([&](VideoEditorState& s) {
        s.numberOfThumbnails = count;
        s.videoDuration = duration;
        // The previous video's pictures must not stand for the new one.
        s.byteList.clear();
        s.thumbnailsFinished = false;
    });
    readThumbnailsByteList(path, count, m_thumbnailsCancel);
}

QCoro::Task<void> VideoEditorNotifier::readThumbnailsByteList(QString path, int count, platform::CancelTokenPtr cancel)
{
    QList<QByteArray> list;
    std::optional<QByteArray> previous;
    // Frames are requested at i / count: with 8 frames, at 0, 0.125 … 0.875.
    for (int i = 0; i < count; ++i) {
        std::optional<QByteArray> bytes;
        try {
            bytes = co_await VideoThumbnail::instance().thumbnailData(path, double(i) / count, cancel);
        } catch (const std::exception& error) {
            qCDebug(lcTrimEditor) << "ERROR: readThumbnails:" << error.what();
        }
        // Cancelled by a newer extraction or by this object going away, which may both have
        // happened while the frame was made.
        if (cancel->isCancelled()) {
            co_return;
        }
        // A missing frame repeats the one before it, keeping the count. Leading failures have
        // nothing to repeat and are skipped, which leaves the list shorter than count.
        if (!bytes) {
            bytes = previous;
        }
        previous = bytes;
        if (!bytes) {
            qCDebug(lcTrimEditor) << "ERROR: readThumbnails:"
                                  << "no frame at" << i << "of" << path;
            continue;
        }
        list.append(*bytes);
        // The whole list so far is published after each frame, so thumbnails appear one by one.
        update([&](VideoEditorState& s) { s.byteList = list; });
    }
    // Reached whether or not every frame was found; only cancellation skips it.
    update([](VideoEditorState& s) { s.thumbnailsFinished = true; });
}

void VideoEditorNotifier::switchMode(EditorMode mode)
{
    update([&](VideoEditorState& s) { s.mode = mode; });
}

void VideoEditorNotifier::setCanTrim(bool canCancel, bool canTrim)
{
    update([&](VideoEditorState& s) {
        s.canCancel = canCancel;
        s.canTrim = canTrim;
    });
}

void VideoEditorNotifier::setCanErase(bool canCancel, bool canErase)
{
    update([&](VideoEditorState& s) {
        s.canCancel = canCancel;
        s.canErase = canErase;
    });
}

void VideoEditorNotifier::setSelectedLeftDuration(Duration duration)
{
    update([&](VideoEditorState& s) { s.selectedLeftDuration = duration; });
}

void VideoEditorNotifier::setSelectedRightDuration(Duration duration)
{
    update([&](VideoEditorState& s) { s.selectedRightDuration = duration; });
}

void VideoEditorNotifier::setCurrentVideoDuration(Duration duration)
{
    update([&](VideoEditorState& s) { s.currentVideoDuration = duration; });
}

Duration VideoEditorNotifier::fractionOfVideo(double fraction) const
{
    // Truncates to whole milliseconds: 0.3333 of 10000 ms is 3333 ms.
    return fromMilliseconds(
        static_cast<qint64>(std::trunc(double(wholeMilliseconds(m_state.videoDuration)) * fraction)));
}

void VideoEditorNotifier::setSelectedLeftDurationByPercentage(double fraction)
{
    setSelectedLeftDuration(fractionOfVideo(fraction));
}

void VideoEditorNotifier::setSelectedRightDurationByPercentage(double fraction)
{
    setSelectedRightDuration(fractionOfVideo(fraction));
}

void VideoEditorNotifier::setCurrentVideoDurationByPercentage(double fraction)
{
    setCurrentVideoDuration(fractionOfVideo(fraction));
}

void VideoEditorNotifier::setIsUndoing(bool undoing)
{
    update([&](VideoEditorState& s) { s.isUndoing = undoing; });
}

void VideoEditorNotifier::setCancelMessage(std::optional<QString> message)
{
    update([&](VideoEditorState& s) { s.cancelMessage = std::move(message); });
}

void VideoEditorNotifier::trimVideo(OnCancel onCancel, OnError onError, OnSuccess onSuccess)
{
    runTrim(std::move(onCancel), std::move(onError), std::move(onSuccess));
}

void VideoEditorNotifier::eraseVideo(OnCancel onCancel, OnError onError, OnSuccess onSuccess)
{
    runErase(std::move(onCancel), std::move(onError), std::move(onSuccess));
}

QCoro::Task<void> VideoEditorNotifier::runTrim(OnCancel onCancel, OnError onError, OnSuccess onSuccess)
{
    // The coroutine can outlive the notifier across each co_await. If it is gone, the run ends
    // without calling any callback.
    QPointer<VideoEditorNotifier> self(this);
    // Set before the first await, so undoVideo refuses from this point until one callback has run.
    markEditing(onCancel, onError, onSuccess);
    try {
        const QString input = m_state.currentVideo();
        // The name counts the edits so far: with two kept edits the output is tempFile3.mp4. After
        // an undo the name comes round again.
        const QString output = tempFile(QStringLiteral("tempFile%1.mp4").arg(m_state.tempFilePaths.size() + 1));
        // The selection is read before any await, so handle moves made meanwhile do not change
        // this edit.
        const qint64 from = wholeMilliseconds(m_state.selectedLeftDuration);
        const qint64 to = wholeMilliseconds(m_state.selectedRightDuration);
        const bool enough = co_await checkDiskSpaceIsEnough(input);
        if (!self) {
            co_return;
        }
        if (!enough) {
            onError(AppError::notEnoughDiskSpace().toMessage());
            co_return;
        }
        const auto probe = co_await MediaProcessor::instance().probe(services::StreamCopyCut::probeArguments(input));
        if (!self) {
            co_return;
        }
        // A cancel meanwhile marks the run that follows as cancelled (MediaProcessor::cancel).
        const auto command
            = co_await services::KeptRangesCommand::prepare(input, TrimCommands::trimRanges(from, to), probe);
        if (!self) {
            co_return;
        }
        // Outputs are held, and any old file of the same name removed, only after every await that
        // could end the run.
        prepareOutputs({ output });
        ffmpegExecute(
            command.arguments() << output,
            [this, output, onCancel] {
                // Cancel and failure delete the output. On success the output stays pending until
                // addVideoFile adopts it.
                dropOutputs({ output });
                onCancel();
            },
            [this, output, onError](const QString& message) {
                dropOutputs({ output });
                onError(message);
            },
            [output, onSuccess] { onSuccess(output); });
    } catch (const std::exception& error) {
        qCWarning(lcTrimEditor) << "trim did not start:" << error.what();
        if (self) {
            onError(AppError::ffmpegError().toMessage());
        }
    }
}

QCoro::Task<void> VideoEditorNotifier::runErase(OnCancel onCancel, OnError onError, OnSuccess onSuccess)
{
    QPointer<VideoEditorNotifier> self(this);
    markEditing(onCancel, onError, onSuccess);
    try {
        const QString input = m_state.currentVideo();
        const QString output = tempFile(QStringLiteral("tempFile%1.mp4").arg(m_state.tempFilePaths.size() + 1));
        // Cut where the user selected, to the millisecond: whole seconds kept up to a second of
        // what was erased and dropped as much of what was kept.
        const qint64 from = wholeMilliseconds(m_state.selectedLeftDuration);
        const qint64 to = wholeMilliseconds(m_state.selectedRightDuration);
        const qint64 videoMilliseconds = wholeMilliseconds(m_state.videoDuration);
        // The concat lists have fixed names, so each erase overwrites the previous erase's lists.
        const QString list = tempFile(QStringLiteral("video_list.txt"));
        const QString soundList = tempFile(QStringLiteral("sound_list.txt"));

        const bool enough = co_await checkDiskSpaceIsEnough(input);
        if (!self) {
            co_return;
        }
        if (!enough) {
            onError(AppError::notEnoughDiskSpace().toMessage());
            co_return;
        }
        const auto probe = co_await MediaProcessor::instance().probe(services::StreamCopyCut::probeArguments(input));
        if (!self) {
            co_return;
        }
        // The right handle counts as reaching the end either by duration or by whole milliseconds;
        // then eraseRanges adds nothing after the erased range.
        const bool toTheEnd = m_state.selectedRightDuration >= m_state.videoDuration || to >= videoMilliseconds;
        const auto command = co_await services::KeptRangesCommand::prepare(
            input, TrimCommands::eraseRanges(from, to, toTheEnd), probe);
        if (!self) {
            co_return;
        }
        const QStringList written { output, list, soundList };
        prepareOutputs(written);
        auto cancelled = [this, written, onCancel] {
            dropOutputs(written);
            onCancel();
        };
        auto failed = [this, written, onError](const QString& message) {
            dropOutputs(written);
            onError(message);
        };
        // The list is only read while FFmpeg starts; it goes with the run's end.
        auto succeeded = [this, list, soundList, output, onSuccess] {
            dropOutputs({ list, soundList });
            onSuccess(output);
        };

        for (const auto& [path, text] :
            { std::pair { list, command.list() }, std::pair { soundList, command.soundList() } }) {
            // An empty list is not written. A write that fails drops every output, reports an
            // FFmpeg error and starts nothing.
            if (text.isEmpty()) {
                continue;
            }
            QSaveFile listFile(path);
            if (!listFile.open(QIODevice::WriteOnly) || listFile.write(text) != text.size() || !listFile.commit()) {
                qCWarning(lcTrimEditor) << "cannot write the concat list:" << listFile.errorString();
                failed(AppError::ffmpegError().toMessage());
                co_return;
            }
        }
        ffmpegExecute(command.arguments(list, soundList) << output, cancelled, failed, succeeded);
    } catch (const std::exception& error) {
        qCWarning(lcTrimEditor) << "erase did not start:" << error.what();
        if (self) {
            onError(AppError::ffmpegError().toMessage());
        }
    }
}

void VideoEditorNotifier::markEditing(OnCancel& onCancel, OnError& onError, OnSuccess& onSuccess)
{
    // From the start, before anything runs: the current video is the edit's input from now on.
    m_editing = true;
    QPointer<VideoEditorNotifier> self(this);
    // Whichever wrapped callback runs first clears m_editing, unless the notifier is gone. Each
    // lambda captures the original callback by value before the parameter is replaced.
    auto done = [this, self] {
        if (self) {
            m_editing = false;
        }
    };
    onCancel = [done, onCancel] {
        done();
        onCancel();
    };
    onError = [done, onError](const QString& message) {
        done();
        onError(message);
    };
    onSuccess = [done, onSuccess](const QString& path) {
        done();
        onSuccess(path);
    };
}

void VideoEditorNotifier::prepareOutputs(const QStringList& paths)
{
    for (const auto& path : paths) {
        hold(path);
        // An older file of this name (an undone edit, a failed run) must never pass for the new one.
        QFile::remove(path);
        // Only paths not yet adopted become pending, so the destructor never deletes an adopted
        // edit.
        if (!m_state.tempFilePaths.contains(path)) {
            m_pendingOutputs.insert(path);
        }
    }
}

void VideoEditorNotifier::dropOutputs(const QStringList& paths)
{
    for (const auto& path : paths) {
        // Adopted paths are kept; any other path loses its hold and its pending mark and is
        // deleted from the event loop.
        if (m_state.tempFilePaths.contains(path)) {
            continue;
        }
        m_pendingOutputs.remove(path);
        m_holds.erase(path);
        removeSoon(path);
    }
}

QCoro::Task<bool> VideoEditorNotifier::checkDiskSpaceIsEnough(QString inputPath)
{
    const double freeMiB = double(co_await app_plugins::storage_utility::getFreeBytes()) / 1024.0 / 1024.0;
    const double sizeMiB = double(QFileInfo(inputPath).size()) / 1048576.0;
    const qint64 total = co_await app_plugins::storage_utility::getTotalBytes();
    qCDebug(lcTrimEditor) << "free MiB" << freeMiB << "total bytes" << total << "input MiB" << sizeMiB;
    // Room is needed for twice the input plus 100 MiB: a 500 MiB input needs more than 1100 MiB
    // free. A NaN result counts as enough, and total is only logged.
    const double left = freeMiB - 2 * sizeMiB - 100;
    co_return left > 0 || std::isnan(left);
}

void VideoEditorNotifier::ffmpegExecute(
    QStringList arguments, OnCancel onCancel, OnError onError, std::function<void()> onSuccess)
{
    ffmpegBatchExecute({ std::move(arguments) }, std::move(onCancel), std::move(onError), std::move(onSuccess));
}

void VideoEditorNotifier::ffmpegBatchExecute(
    QList<QStringList> commands, OnCancel onCancel, OnError onError, std::function<void()> onSuccess)
{
    runBatch(std::move(commands), std::move(onCancel), std::move(onError), std::move(onSuccess));
}

QCoro::Task<void> VideoEditorNotifier::runBatch(
    QList<QStringList> commands, OnCancel onCancel, OnError onError, std::function<void()> onSuccess)
{
    QPointer<VideoEditorNotifier> self(this);
    update([](VideoEditorState& s) { s.isLoading = true; });
    const int last = int(commands.size()) - 1;
    // Commands start one after another, 200 ms apart, without waiting for the previous one to
    // finish. Only the last command's success ends loading and calls onSuccess; a cancel or
    // failure from any command ends loading and calls its callback.
    for (int i = 0; i <= last; ++i) {
        auto finished = [this, self, i, last, onCancel, onError, onSuccess](MediaSession session) {
            if (!self) {
                return;
            }
            auto idle = [this] {
                update([](VideoEditorState& s) {
                    s.isLoading = false;
                    s.ffmpegStatistics.reset();
                });
            };
            switch (session.getReturnCode()) {
            case 0:
                if (i == last) {
                    idle();
                    onSuccess();
                }
                break;
            case MediaSession::kCancelled:
                idle();
                onCancel();
                break;
            default:
                onError(AppError::ffmpegError().toMessage());
                idle();
                break;
            }
        };
        auto statistics = [this, self](FFmpegStatistics report) {
            if (self) {
                update([&](VideoEditorState& s) { s.ffmpegStatistics = report; });
            }
        };
        const auto run = co_await MediaProcessor::instance().executeAsync(commands.at(i), finished, statistics);
        if (!self) {
            co_return;
        }
        // Runs are kept so that the destructor can kill any still going.
        m_runs.insert(run);
        // Forget runs that have ended, so the set stays small.
        for (auto it = m_runs.begin(); it != m_runs.end();) {
            it = MediaProcessor::instance().isRunning(*it) ? std::next(it) : m_runs.erase(it);
        }
        if (i != last) {
            co_await QCoro::sleepFor(kBatchStagger);
            if (!self) {
                co_return;
            }
        }
    }
}

void VideoEditorNotifier::ffmpegCancel()
{
    MediaProcessor::instance().cancel();
}

bool VideoEditorNotifier::undoVideo(const std::function<void(const QString& path)>& callback)
{
    // While an edit runs, the newest entry is its input and must stay.
    if (m_state.tempFilePaths.isEmpty() || m_state.isLoading || m_editing) {
        return false;
    }
    const QString undone = m_state.tempFilePaths.last();
    // The file is deleted only after the callback below, because removeSoon's first attempt waits
    // for the event loop.
    update([](VideoEditorState& s) { s.tempFilePaths.removeLast(); });
    m_holds.erase(undone);
    // From the event loop: the callback releases the player that may still have the file open.
    removeSoon(undone);
    // The callback gets the video current after the pop.
    callback(m_state.currentVideo());
    return true;
}

QString VideoEditorNotifier::getResultFilePath() const
{
    return m_state.currentVideo();
}

QString VideoEditorNotifier::resultDirectory()
{
    const QString folder = QDir(services::PathUtils::getAppDirectory()).filePath(QStringLiteral("result"));
    QDir().mkpath(folder);
    return folder;
}

QString VideoEditorNotifier::resultFileName(const QDateTime& time, int microseconds)
{
    QString name = time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (microseconds != 0) {
        // The sub-millisecond microseconds, when nonzero, are appended as three digits: 45 µs
        // becomes 045. Colons in the time are then replaced with underscores.
        name += QStringLiteral("%1").arg(microseconds, 3, 10, QLatin1Char('0'));
    }
    return name.replace(QLatin1Char(':'), QLatin1Char('_')) + QStringLiteral(".mp4");
}

std::optional<QString> VideoEditorNotifier::saveResultFilePath(const QString& path)
{
    // Only an edit of ours is moved; the input video belongs to the caller.
    if (!m_state.tempFilePaths.contains(path)) {
        return std::nullopt;
    }
    const auto now = std::chrono::system_clock::now();
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    // The millisecond part goes into the time and the remaining microseconds into the name's
    // suffix, so two saves within the same millisecond still get different names.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(sinceEpoch / 1000);
    const QString target = QDir(resultDirectory()).filePath(resultFileName(local, int(sinceEpoch % 1000)));
    // Refuses an existing target, so an earlier result is never overwritten.
    if (!QFile::rename(path, target)) {
        qCWarning(lcTrimEditor) << "cannot move" << path << "to" << target;
        return std::nullopt;
    }
    return target;
}

void VideoEditorNotifier::deleteTempFiles()
{
    // With no edits kept, nothing is deleted, not even the fixed-name files below.
    if (m_state.tempFilePaths.isEmpty()) {
        return;
    }
    for (const auto& path : std::as_const(m_state.tempFilePaths)) {
        m_holds.erase(path);
        // The player may still have the current one open; it is retried once let go.
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            removeSoon(path);
        }
    }
    try {
        // Fixed-name files go through removeSoon, which leaves alone any name another editor
        // holds.
        for (const auto& name : { QStringLiteral("part1.mp4"), QStringLiteral("part2.mp4"),
                 QStringLiteral("video_list.txt"), QStringLiteral("sound_list.txt") }) {
            const QString path = tempFile(name);
            m_holds.erase(path);
            removeSoon(path);
        }
    } catch (const std::exception&) {
        // No temporary folder: nothing of ours can be in it.
    }
}

} // namespace vandrel::trim_editor
