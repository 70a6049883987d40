/*
 * Implements MediaProcessor by launching FFmpeg and ffprobe as child processes once the owned
 * FFmpegSetup reports ready. Each public call registers an Operation in m_active through begin()
 * and removes it with end(). The Operation holds the cancel flag and a pointer to whichever runner
 * or frame stream is running, so cancel() stops exactly the work in flight. Cuts go from cut() to
 * probe(), then KeptRangesCommand::prepare(), then runCut(), which writes the concat lists to
 * temporary files. runCommand() then appends a fresh temporary output path and runs FFmpeg. Every
 * coroutine guards itself with a QPointer, because the processor may be destroyed while it is
 * suspended.
 */
#include "app/timeline_editor/ffmpeg_media_processor_windows.h"

#include "app/services/media/ffmpeg_runner.h"
#include "app/services/media/ffmpeg_setup.h"
#include "app/services/media/stream_copy_cut.h"
#include "app/services/utility/path_utils.h"
#include "platform/plugins/frame_extraction/ffmpeg_frame_stream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>
#include <QSaveFile>
#include <QUuid>

#include <cmath>

namespace vandrel::timeline_editor {

namespace {

Q_LOGGING_CATEGORY(lcEditorMedia, "vandrel.timeline_editor.media")

// The strip's thumbnails are shown 64 px high.
constexpr int kThumbnailQuality = 80;

// FFmpeg's own exit code when it is stopped from outside.
constexpr int kInterruptedExitCode = 255;

// Set by setInstance(). While it is non-null it takes precedence over the lazily created default,
// and setting it back to null makes instance() return the default again.
MediaProcessor* g_instance = nullptr;

// A path that FFmpeg cannot take for an option ("-...") or a protocol ("concat:...").
QString inputPath(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

// Returns a unique path, a random UUID plus the extension such as ".mp4", in the temporary folder,
// without creating the file. A throwing temp-folder lookup becomes nullopt, and each caller then
// reports its own failure.
std::optional<QString> newTempFile(const QString& extension)
{
    try {
        return QDir(services::PathUtils::getTempDirectory())
            .filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + extension);
    } catch (const std::exception& error) {
        qCWarning(lcEditorMedia) << "no temporary folder:" << error.what();
        return std::nullopt;
    }
}

// Empty entries are placeholders, which runCut uses for an absent list, and are skipped. Failed
// removals are ignored.
void removeFiles(const QStringList& files)
{
    for (const auto& file : files) {
        if (!file.isEmpty()) {
            QFile::remove(file);
        }
    }
}

} // namespace

// Shared between the coroutine doing the work and m_active. runner and stream point at objects on
// that coroutine's frame, and each is non-null only while that object exists and is being awaited.
struct FFmpegMediaProcessorWindows::Operation {
    bool cancelled = false;
    services::FFmpegRunner* runner = nullptr;
    platform::FFmpegFrameStream* stream = nullptr;
};

// The default processor is created once and never deleted, so the returned reference stays valid
// for the whole process. An installed instance wins on every call.
MediaProcessor& MediaProcessor::instance()
{
    if (g_instance != nullptr) {
        return *g_instance;
    }
    static auto* processor = new FFmpegMediaProcessorWindows();
    return *processor;
}

void MediaProcessor::setInstance(MediaProcessor* processor)
{
    g_instance = processor;
}

FFmpegMediaProcessorWindows::FFmpegMediaProcessorWindows(services::FFmpegLocation location, QObject* parent)
    : QObject(parent)
    , m_setup(std::make_unique<services::FFmpegSetup>(std::move(location)))
{
}

// Marks every running operation cancelled and stops its process, so each suspended coroutine sees
// the cancel when it resumes. Those coroutines then find self null and skip end().
FFmpegMediaProcessorWindows::~FFmpegMediaProcessorWindows()
{
    cancel();
}

// The 'f' format never uses an exponent and QString::number ignores the locale, so only a whole
// number comes out without a point, and it gets ".0".
QString FFmpegMediaProcessorWindows::formatSeconds(double seconds)
{
    auto text = QString::number(seconds, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

// An end of -1 stands for the end of the input. With keepTail and 4.5 the range is {4.5, -1};
// without keepTail it is {0, 4.5}.
QList<services::KeptRange> FFmpegMediaProcessorWindows::edgeCutRanges(bool keepTail, double seconds)
{
    return { keepTail ? services::KeptRange { seconds, -1 } : services::KeptRange { 0, seconds } };
}

// Keeps the two spans around the deleted one. With end 8 and start 3 they are {0, 3} and {8, -1}.
// Note the argument order: end before start.
QList<services::KeptRange> FFmpegMediaProcessorWindows::middleCutRanges(double endSeconds, double startSeconds)
{
    return { { 0, startSeconds }, { endSeconds, -1 } };
}

services::KeptRangesCommand FFmpegMediaProcessorWindows::edgeCutCommand(
    bool keepTail, const QString& input, double seconds, const QByteArray& probe)
{
    return services::KeptRangesCommand(input, edgeCutRanges(keepTail, seconds), probe);
}

services::KeptRangesCommand FFmpegMediaProcessorWindows::middleCutCommand(
    const QString& input, double endSeconds, double startSeconds, const QByteArray& probe)
{
    return services::KeptRangesCommand(input, middleCutRanges(endSeconds, startSeconds), probe);
}

// Putting -ss before -i makes FFmpeg seek the input before decoding. -vframes 1 writes a single
// frame and -an drops audio. The scale filter caps the width at maxWidth, and -1 keeps the aspect
// ratio; a narrower video keeps its own width.
QStringList FFmpegMediaProcessorWindows::thumbnailArguments(int maxWidth, const QString& input, double seconds)
{
    return { "-y", "-ss", formatSeconds(seconds), "-i", inputPath(input), "-vframes", "1", "-an", "-vf",
        QStringLiteral("scale='min(%1,iw)':-1").arg(maxWidth) };
}

// Registers a fresh, uncancelled operation, so any cancel() from now on reaches it.
std::shared_ptr<FFmpegMediaProcessorWindows::Operation> FFmpegMediaProcessorWindows::begin()
{
    auto operation = std::make_shared<Operation>();
    m_active.push_back(operation);
    return operation;
}

// Removes by pointer identity. An operation that is no longer listed is ignored.
void FFmpegMediaProcessorWindows::end(const std::shared_ptr<Operation>& operation)
{
    std::erase(m_active, operation);
}

void FFmpegMediaProcessorWindows::cancel()
{
    // Only what runs now: a cancel must not linger and fail whatever the user starts next.
    const auto active = m_active;
    // Iterates over a copy, so an end() reached while cancelling cannot break the loop.
    for (const auto& operation : active) {
        operation->cancelled = true;
        if (operation->runner != nullptr) {
            operation->runner->cancel();
        }
        if (operation->stream != nullptr) {
            operation->stream->cancel();
        }
    }
}

QCoro::Task<MediaResult> FFmpegMediaProcessorWindows::runCommand(std::shared_ptr<Operation> operation,
    QStringList arguments, QString extension, Progress progress, VideoEditorError failure)
{
    // The processor can be destroyed while this coroutine waits. self then turns null and no
    // member is touched.
    QPointer<FFmpegMediaProcessorWindows> self(this);
    const bool ready = co_await m_setup->wait();
    // A cancel during the set-up wait is reported as userCanceled, not as an FFmpeg failure.
    if (!self || operation->cancelled) {
        co_return MediaResult::failure(VideoEditorError::userCanceled);
    }
    if (!ready) {
        co_return MediaResult::failure(VideoEditorError::ffmpeg);
    }
    const auto output = newTempFile(extension);
    if (!output) {
        co_return MediaResult::failure(failure);
    }
    // The output path is always the last argument.
    arguments << *output;
    services::FFmpegRunner runner(m_setup->location().ffmpegPath(), arguments);
    if (progress) {
        // The frame number FFmpeg reports, whatever the clip's frame rate.
        runner.setStatisticsLineCallback([operation, progress](QStringView line) {
            const auto frame = services::FFmpegRunner::statisticsFrame(line);
            // Lines without a frame number, negative numbers and any line after a cancel are not
            // reported.
            if (!operation->cancelled && frame && *frame >= 0) {
                progress(static_cast<int>(*frame));
            }
        });
    }
    // The runner lives on this coroutine's frame. The pointer lets cancel() stop it, and it is
    // cleared as soon as the run ends.
    operation->runner = &runner;
    const auto result = co_await runner.run();
    operation->runner = nullptr;
    // Exit 255 counts as a cancel even without cancel(), so a process stopped from outside is not
    // reported as an error. Its partial output is deleted.
    if (operation->cancelled || result.exitCode == kInterruptedExitCode) {
        removeFiles({ *output });
        co_return MediaResult::failure(VideoEditorError::userCanceled);
    }
    // A crash, a non-zero exit and an exit 0 that wrote nothing are all failures.
    if (!result.succeeded() || !QFileInfo(*output).isFile()) {
        qCWarning(lcEditorMedia) << "ffmpeg failed with" << arguments << "exit" << result.exitCode << "crashed"
                                 << result.crashed;
        removeFiles({ *output });
        co_return MediaResult::failure(failure);
    }
    // From here the caller owns the file.
    co_return MediaResult::success(*output);
}

QCoro::Task<QByteArray> FFmpegMediaProcessorWindows::probe(std::shared_ptr<Operation> operation, QString input)
{
    QPointer<FFmpegMediaProcessorWindows> self(this);
    const bool ready = co_await m_setup->wait();
    // A destroyed processor, a failed set-up and a cancel all yield an empty probe, which
    // prepare() receives like any other probe output.
    if (!self || !ready || operation->cancelled) {
        co_return QByteArray();
    }
    // Registered as the operation's runner, so cancel() also stops the probe.
    services::FFmpegRunner runner(m_setup->location().ffprobePath(), services::StreamCopyCut::probeArguments(input));
    operation->runner = &runner;
    const auto result = co_await runner.run();
    operation->runner = nullptr;
    // Without it every cut encodes at the times asked, as it always may.
    co_return result.succeeded() ? result.standardOutput : QByteArray();
}

QCoro::Task<MediaResult> FFmpegMediaProcessorWindows::runCut(std::shared_ptr<Operation> operation,
    services::KeptRangesCommand command, Progress progress, VideoEditorError failure)
{
    // One slot per list in a fixed order, video list first and sound list second. An empty list
    // gets an empty placeholder, so listFiles[0] and listFiles[1] always exist for arguments().
    QStringList listFiles;
    for (const auto* list : { &command.list(), &command.soundList() }) {
        if (list->isEmpty()) {
            listFiles << QString();
            continue;
        }
        const auto listFile = newTempFile(QStringLiteral(".txt"));
        // QSaveFile writes to a temporary file and renames it on commit, so a list file is either
        // complete or absent.
        QSaveFile file(listFile.value_or(QString()));
        if (!listFile || !file.open(QIODevice::WriteOnly) || file.write(*list) < 0 || !file.commit()) {
            qCWarning(lcEditorMedia) << "cannot write the concat list";
            // Deletes the list files already written. A failed QSaveFile discards its own
            // temporary when it is destroyed.
            removeFiles(listFiles);
            co_return MediaResult::failure(failure);
        }
        listFiles << *listFile;
    }
    // The output is always an .mp4. The list files are removed afterwards whether the run
    // succeeded, failed or was cancelled.
    auto result = co_await runCommand(
        operation, command.arguments(listFiles[0], listFiles[1]), QStringLiteral(".mp4"), std::move(progress), failure);
    removeFiles(listFiles);
    co_return result;
}

QCoro::Task<MediaResult> FFmpegMediaProcessorWindows::cut(
    QString input, QList<services::KeptRange> kept, Progress progress, VideoEditorError failure)
{
    QPointer<FFmpegMediaProcessorWindows> self(this);
    // Registered before probing, so a cancel during the probe or during prepare() is seen.
    auto operation = begin();
    const auto packets = co_await probe(operation, input);
    auto command = co_await services::KeptRangesCommand::prepare(input, std::move(kept), packets);
    // A cancel while the command was prepared ends the cut before anything is written.
    if (!self || operation->cancelled) {
        // end() is called only while the processor exists, since m_active goes with it.
        if (self) {
            end(operation);
        }
        co_return MediaResult::failure(VideoEditorError::userCanceled);
    }
    auto result = co_await runCut(operation, std::move(command), std::move(progress), failure);
    if (self) {
        end(operation);
    }
    co_return result;
}

QCoro::Task<MediaResult> FFmpegMediaProcessorWindows::edgeCut(
    bool keepTail, Progress progress, QString input, double seconds)
{
    // Failures report cutVideo and cancels report userCanceled.
    return cut(std::move(input), edgeCutRanges(keepTail, seconds), std::move(progress), VideoEditorError::cutVideo);
}

QCoro::Task<MediaResult> FFmpegMediaProcessorWindows::middleCut(
    Progress progress, QString input, double endSeconds, double startSeconds)
{
    // Cutting and joining are one run; its failure is the join's, whose output it was to be.
    return cut(
        std::move(input), middleCutRanges(endSeconds, startSeconds), std::move(progress), VideoEditorError::mergeVideo);
}

QCoro::Task<MediaResult> FFmpegMediaProcessorWindows::extractThumbnail(int maxWidth, QString input, double seconds)
{
    QPointer<FFmpegMediaProcessorWindows> self(this);
    auto operation = begin();
    auto arguments = thumbnailArguments(maxWidth, input, seconds);
    // No progress callback, since there is only one frame.
    auto result = co_await runCommand(
        operation, std::move(arguments), QStringLiteral(".jpg"), {}, VideoEditorError::extractThumbnail);
    if (self) {
        end(operation);
    }
    co_return result;
}

QCoro::Task<void> FFmpegMediaProcessorWindows::extractThumbnails(int maxWidth, QString input, double intervalSeconds,
    int count, std::function<void(int, MediaResult)> onThumbnail, std::shared_ptr<platform::CancelToken> token)
{
    QPointer<FFmpegMediaProcessorWindows> self(this);
    // The processor's cancel() and the caller's token both stop the stream. The Operation records
    // the stream for cancel(), and the token gets a callback that cancels it.
    auto operation = begin();
    const bool ready = co_await m_setup->wait();
    // If the processor is destroyed during set-up, nothing is handed over and end() is skipped.
    if (!self) {
        co_return;
    }
    if (ready && !operation->cancelled && !token->isCancelled()) {
        platform::FFmpegFrameStream stream(
            { m_setup->location().ffmpegPath(), inputPath(input), intervalSeconds, count, maxWidth },
            [&](int index, const platform::RawFrame& frame) {
                if (operation->cancelled || token->isCancelled()) {
                    return;
                }
                const auto output = newTempFile(QStringLiteral(".jpg"));
                // Wraps the frame's RGBA bytes without copying them, with rows of width × 4 bytes;
                // a 320-wide frame has 1280-byte rows. The image is encoded before the callback
                // returns, so the borrowed buffer only has to live that long.
                const QImage image(reinterpret_cast<const uchar*>(frame.rgba.constData()), frame.width, frame.height,
                    qsizetype(frame.width) * 4, QImage::Format_RGBA8888);
                QSaveFile file(output.value_or(QString()));
                if (!output || !file.open(QIODevice::WriteOnly) || !image.save(&file, "JPEG", kThumbnailQuality)
                    || !file.commit()) {
                    // Each failure is reported for its own index only, and the stream goes on with
                    // the next frame.
                    onThumbnail(index, MediaResult::failure(VideoEditorError::extractThumbnail));
                    return;
                }
                onThumbnail(index, MediaResult::success(*output));
            });
        operation->stream = &stream;
        // Attached only for the run and detached right after it, because the callback captures the
        // stream that lives on this frame.
        token->attach([&stream] { stream.cancel(); });
        const bool ended = co_await stream.run();
        token->detach();
        // A stream that ends early because of a cancel is not logged.
        if (!ended && !operation->cancelled && !token->isCancelled()) {
            qCWarning(lcEditorMedia) << "ffmpeg failed to make the thumbnails of" << input;
        }
        if (self) {
            operation->stream = nullptr;
        }
    }
    if (self) {
        end(operation);
    }
}

} // namespace vandrel::timeline_editor
