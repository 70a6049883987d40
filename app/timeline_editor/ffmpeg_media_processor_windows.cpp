#include "app/timeline_editor/ffmpeg_media_processor_windows.h"

#include "app/services/media/ffmpeg_runner.h"
#include "app/services/media/ffmpeg_setup.h"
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

MediaProcessor* g_instance = nullptr;

// A path that FFmpeg cannot take for an option ("-...") or a protocol ("concat:...").
QString inputPath(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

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

void removeFiles(const QStringList& files)
{
    for (const auto& file : files) {
        QFile::remove(file);
    }
}

} // namespace

struct FFmpegMediaProcessorWindows::Operation {
    bool cancelled = false;
    services::FFmpegRunner* runner = nullptr;
    platform::FFmpegFrameStream* stream = nullptr;
};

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

FFmpegMediaProcessorWindows::~FFmpegMediaProcessorWindows()
{
    cancel();
}

QString FFmpegMediaProcessorWindows::formatSeconds(double seconds)
{
    auto text = QString::number(seconds, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

QStringList FFmpegMediaProcessorWindows::edgeCutArguments(
    bool keepTail, const QString& input, double seconds, const services::StreamCopyCut& copyCut)
{
    // A piece that starts at a keyframe and ends right before one (or at the end) is copied as it
    // is. Any other cut is decoded from the exact time and encodes what it keeps: a copy would start
    // at the keyframe before the cut and hide the frames before it behind the MP4's edit list,
    // where the next copy of that file (a join, a shift of negative timestamps) showed them again,
    // and with B-frames it would end up to a few frames past the cut.
    if (auto copy = keepTail ? copyCut.arguments(input, seconds, -1) : copyCut.arguments(input, 0, seconds)) {
        return *copy;
    }
    const auto t = formatSeconds(seconds);
    QStringList arguments;
    if (keepTail) {
        arguments = { "-y", "-ss", t, "-i", inputPath(input) };
    } else {
        arguments = { "-y", "-i", inputPath(input), "-to", t };
    }
    return arguments + encodeArguments();
}

QStringList FFmpegMediaProcessorWindows::encodeArguments()
{
    // Kept footage is shown to the user and later published after one more encode, hence a
    // near-transparent quality; every cut uses the same settings so the parts of a join match.
    // Frames keep their own times: a constant frame rate would repeat the first frame of a cut
    // between two frames to fill the gap before it, and the encoder's 1/fps clock would move it by
    // half a frame, so that a later cut measured against it landed a frame off.
    return { "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-fps_mode", "passthrough", "-enc_time_base:v",
        "-1", "-c:a", "aac" };
}

QStringList FFmpegMediaProcessorWindows::joinArguments(const QString& listFile)
{
    return { "-y", "-f", "concat", "-safe", "0", "-i", inputPath(listFile), "-c", "copy" };
}

QStringList FFmpegMediaProcessorWindows::thumbnailArguments(int maxWidth, const QString& input, double seconds)
{
    return { "-y", "-ss", formatSeconds(seconds), "-i", inputPath(input), "-vframes", "1", "-an", "-vf",
        QStringLiteral("scale='min(%1,iw)':-1").arg(maxWidth) };
}

QByteArray FFmpegMediaProcessorWindows::concatList(const QStringList& files)
{
    // The concat format reads a quoted path literally except for the quote itself, which has to
    // close the quoting, be escaped and reopen it.
    QStringList lines;
    for (const auto& file : files) {
        auto quoted = file;
        quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
        lines << QStringLiteral("file '") + quoted + QLatin1Char('\'');
    }
    return lines.join(QLatin1Char('\n')).toUtf8();
}

std::shared_ptr<FFmpegMediaProcessorWindows::Operation> FFmpegMediaProcessorWindows::begin()
{
    auto operation = std::make_shared<Operation>();
    m_active.push_back(operation);
    return operation;
}

void FFmpegMediaProcessorWindows::end(const std::shared_ptr<Operation>& operation)
{
    std::erase(m_active, operation);
}

void FFmpegMediaProcessorWindows::cancel()
{
    // Only what runs now: a cancel must not linger and fail whatever the user starts next.
    const auto active = m_active;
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
    QPointer<FFmpegMediaProcessorWindows> self(this);
    const bool ready = co_await m_setup->wait();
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
    arguments << *output;
    services::FFmpegRunner runner(m_setup->location().ffmpegPath(), arguments);
    if (progress) {
        // The frame number FFmpeg reports, whatever the clip's frame rate.
        runner.setStatisticsLineCallback([operation, progress](QStringView line) {
            const auto frame = services::FFmpegRunner::statisticsFrame(line);
            if (!operation->cancelled && frame && *frame >= 0) {
                progress(static_cast<int>(*frame));
            }
        });
    }
    operation->runner = &runner;
    const auto result = co_await runner.run();
    operation->runner = nullptr;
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
    co_return MediaResult::success(*output);
}

QCoro::Task<services::StreamCopyCut> FFmpegMediaProcessorWindows::probeCopyCut(
    std::shared_ptr<Operation> operation, QString input)
{
    QPointer<FFmpegMediaProcessorWindows> self(this);
    const bool ready = co_await m_setup->wait();
    if (!self || !ready || operation->cancelled) {
        co_return services::StreamCopyCut();
    }
    services::FFmpegRunner runner(m_setup->location().ffprobePath(), services::StreamCopyCut::probeArguments(input));
    operation->runner = &runner;
    const auto result = co_await runner.run();
    operation->runner = nullptr;
    // Without the packets every cut re-encodes, as it always may.
    co_return result.succeeded() ? services::StreamCopyCut::parse(result.standardOutput, input)
                                 : services::StreamCopyCut();
}

QCoro::Task<MediaResult> FFmpegMediaProcessorWindows::runEdgeCut(std::shared_ptr<Operation> operation, bool keepTail,
    Progress progress, QString input, double seconds, services::StreamCopyCut copyCut)
{
    auto arguments = edgeCutArguments(keepTail, input, seconds, copyCut);
    co_return co_await runCommand(
        operation, std::move(arguments), QStringLiteral(".mp4"), std::move(progress), VideoEditorError::cutVideo);
}

QCoro::Task<MediaResult> FFmpegMediaProcessorWindows::edgeCut(
    bool keepTail, Progress progress, QString input, double seconds)
{
    QPointer<FFmpegMediaProcessorWindows> self(this);
    auto operation = begin();
    auto copyCut = co_await probeCopyCut(operation, input);
    auto result
        = co_await runEdgeCut(operation, keepTail, std::move(progress), std::move(input), seconds, std::move(copyCut));
    if (self) {
        end(operation);
    }
    co_return result;
}

QCoro::Task<MediaResult> FFmpegMediaProcessorWindows::middleCut(
    Progress progress, QString input, double endSeconds, double startSeconds)
{
    QPointer<FFmpegMediaProcessorWindows> self(this);
    auto operation = begin();
    const auto finish = [&](MediaResult result) {
        if (self) {
            end(operation);
        }
        return result;
    };

    // Both pieces are copied or both encoded: a copied piece and an encoded one differ in their
    // stream parameters, and the join copies whatever the first piece carries.
    auto copyCut = co_await probeCopyCut(operation, input);
    if (!copyCut.copies(0, startSeconds) || !copyCut.copies(endSeconds, -1)) {
        copyCut = services::StreamCopyCut();
    }
    const auto head = co_await runEdgeCut(operation, false, progress, input, startSeconds, copyCut);
    if (!head.succeeded()) {
        co_return finish(head);
    }
    const auto tail = co_await runEdgeCut(operation, true, progress, input, endSeconds, copyCut);
    if (!tail.succeeded()) {
        removeFiles({ head.path });
        co_return finish(tail);
    }
    if (!self || operation->cancelled) {
        removeFiles({ head.path, tail.path });
        co_return finish(MediaResult::failure(VideoEditorError::userCanceled));
    }

    const auto listFile = newTempFile(QStringLiteral(".txt"));
    bool written = false;
    if (listFile) {
        QSaveFile file(*listFile);
        written
            = file.open(QIODevice::WriteOnly) && file.write(concatList({ head.path, tail.path })) >= 0 && file.commit();
    }
    if (!written) {
        qCWarning(lcEditorMedia) << "cannot write the concat list";
        removeFiles({ head.path, tail.path });
        co_return finish(MediaResult::failure(VideoEditorError::mergeVideo));
    }

    auto arguments = joinArguments(*listFile);
    auto joined = co_await runCommand(
        operation, std::move(arguments), QStringLiteral(".mp4"), progress, VideoEditorError::mergeVideo);
    removeFiles({ head.path, tail.path, *listFile });
    co_return finish(std::move(joined));
}

QCoro::Task<MediaResult> FFmpegMediaProcessorWindows::extractThumbnail(int maxWidth, QString input, double seconds)
{
    QPointer<FFmpegMediaProcessorWindows> self(this);
    auto operation = begin();
    auto arguments = thumbnailArguments(maxWidth, input, seconds);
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
    auto operation = begin();
    const bool ready = co_await m_setup->wait();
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
                const QImage image(reinterpret_cast<const uchar*>(frame.rgba.constData()), frame.width, frame.height,
                    qsizetype(frame.width) * 4, QImage::Format_RGBA8888);
                QSaveFile file(output.value_or(QString()));
                if (!output || !file.open(QIODevice::WriteOnly) || !image.save(&file, "JPEG", kThumbnailQuality)
                    || !file.commit()) {
                    onThumbnail(index, MediaResult::failure(VideoEditorError::extractThumbnail));
                    return;
                }
                onThumbnail(index, MediaResult::success(*output));
            });
        operation->stream = &stream;
        token->attach([&stream] { stream.cancel(); });
        const bool ended = co_await stream.run();
        token->detach();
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
