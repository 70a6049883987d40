#include "platform/plugins/frame_extraction/ffmpeg_frame_extractor.h"

#include "platform/plugins/child_process/child_process.h"
#include "platform/plugins/frame_extraction/ffmpeg_frame_stream.h"

#include <QBuffer>
#include <QCoroProcess>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <memory>

namespace vandrel::platform {

namespace {

// Only a stuck process (a damaged file, a pipe that never delivers) runs this long. It is no guess
// at how fast a frame is made: on a loaded machine one frame of an 8192 x 8192 video took well over
// 30 s, and a slow machine must still get its frames.
constexpr std::chrono::minutes kProcessHangBound { 10 };
constexpr qsizetype kErrorTextLimit = 2000;

QString programOrDefault(const QString& given, const QString& name)
{
    if (!given.isEmpty()) {
        return given;
    }
    const auto found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? name : found;
}

} // namespace

FFmpegFrameExtractor::FFmpegFrameExtractor(QString ffmpegProgram, QString ffprobeProgram)
{
    const Programs programs { programOrDefault(ffmpegProgram, QStringLiteral("ffmpeg")),
        programOrDefault(ffprobeProgram, QStringLiteral("ffprobe")) };
    m_programs = [programs]() -> QCoro::Task<std::optional<Programs>> { co_return programs; };
}

FFmpegFrameExtractor::FFmpegFrameExtractor(ProgramSource programs)
    : m_programs(std::move(programs))
{
}

QCoro::Task<FFmpegFrameExtractor::Output> FFmpegFrameExtractor::run(
    QString program, QStringList arguments, std::chrono::milliseconds timeout, CancelTokenPtr cancel)
{
    if (cancel->isCancelled()) {
        co_return Output { false, {}, QStringLiteral("cancelled"), {} };
    }
    const QString name = QFileInfo(program).fileName();
    auto process = std::make_unique<QProcess>();
    process->setStandardInputFile(QProcess::nullDevice());
    startChildProcess(*process, program, arguments, QIODevice::ReadOnly);
    // Waited for, so that a caller that goes away leaves no FFmpeg behind, not even one that has
    // died and is not reaped yet; the waits below still end from the event loop.
    cancel->attach([process = process.get()] {
        process->kill();
        process->waitForFinished();
    });
    // However the run ends, a later cancel must not reach the process once it is gone.
    const auto detach = qScopeGuard([&cancel] { cancel->detach(); });
    if (!co_await qCoro(*process).waitForStarted(timeout)) {
        co_return Output { false, {}, name + QStringLiteral(" could not be started"), {} };
    }
    if (!co_await qCoro(*process).waitForFinished(timeout)) {
        process->kill();
        process->waitForFinished(1000);
        const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(timeout).count();
        co_return Output { false, {}, name + QStringLiteral(" did not finish within %1 minutes").arg(minutes), {} };
    }
    Output output;
    output.ok = !cancel->isCancelled() && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    output.standardOutput = process->readAllStandardOutput();
    // FFmpeg says why on its last lines; the report keeps only the end of a long text anyway.
    output.said = QString::fromUtf8(process->readAllStandardError().right(kErrorTextLimit)).trimmed();
    if (cancel->isCancelled()) {
        output.failure = QStringLiteral("cancelled");
    } else if (process->exitStatus() != QProcess::NormalExit) {
        output.failure = name + QStringLiteral(" crashed");
    } else if (process->exitCode() != 0) {
        output.failure = name + QStringLiteral(" exited with code %1").arg(process->exitCode())
            + (output.said.isEmpty() ? QString() : QStringLiteral(": ") + output.said);
    }
    co_return output;
}

QCoro::Task<FFmpegFrameExtractor::Probed> FFmpegFrameExtractor::probe(
    const QString& ffprobe, const QString& videoPath, CancelTokenPtr cancel)
{
    const QFileInfo file(videoPath);
    if (m_lastProbe && m_lastProbe->path == file.absoluteFilePath() && m_lastProbe->modified == file.lastModified()
        && m_lastProbe->size == file.size()) {
        co_return m_lastProbe->probed;
    }
    // The "file:" prefix keeps a path that starts with "-" from being read as an option.
    const QStringList arguments { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
        QStringLiteral("v:0"), QStringLiteral("-show_entries"), QStringLiteral("format=duration:stream=width,height"),
        QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1"), QStringLiteral("file:") + videoPath };
    const auto output = co_await run(ffprobe, arguments, kProcessHangBound, cancel);
    if (!output.ok) {
        Probed failed;
        failed.error = output.failure;
        co_return failed;
    }
    Probed probed;
    for (const auto& line : QString::fromUtf8(output.standardOutput).split(QLatin1Char('\n'))) {
        const auto key = line.section(QLatin1Char('='), 0, 0).trimmed();
        const auto value = line.section(QLatin1Char('='), 1).trimmed();
        bool ok = false;
        if (key == QLatin1String("duration")) {
            const double seconds = value.toDouble(&ok);
            if (ok && std::isfinite(seconds) && seconds >= 0) {
                probed.seconds = seconds;
            }
        } else if (key == QLatin1String("width")) {
            probed.width = std::max(0, value.toInt());
        } else if (key == QLatin1String("height")) {
            probed.height = std::max(0, value.toInt());
        }
    }
    if (probed.width == 0 || probed.height == 0) {
        probed.error = QStringLiteral("no picture in it");
    }
    m_lastProbe = ProbedFile { file.absoluteFilePath(), file.lastModified(), file.size(), probed };
    co_return probed;
}

QCoro::Task<std::optional<QString>> FFmpegFrameExtractor::unreadable(QString videoPath, CancelTokenPtr cancel)
{
    const auto programs = co_await m_programs();
    if (!programs) {
        co_return QStringLiteral("Cannot read %1: FFmpeg is not available").arg(videoPath);
    }
    const auto probed = co_await probe(programs->ffprobe, videoPath, cancel);
    if (probed.error.isEmpty()) {
        co_return std::nullopt;
    }
    co_return QStringLiteral("Cannot read %1: %2").arg(videoPath, probed.error);
}

QStringList FFmpegFrameExtractor::frameArguments(const QString& videoPath, double seconds, int width, int height)
{
    // A frame beyond a 4096 x 2304 picture is decoded as it is stored only at its keyframe: decoding
    // from the keyframe up to the exact time held several full-size pictures at once (1.7 GB and
    // minutes for 8192 x 8192) for a thumbnail that differs by a fraction of a second. One decoder
    // thread, as each thread holds pictures of its own.
    const bool huge = qint64(width) * height > qint64(kHugeWidth) * kHugeHeight;
    QStringList arguments { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
        QStringLiteral("-threads"), QString::number(huge ? 1 : kDecoderThreads) };
    if (huge) {
        arguments << QStringLiteral("-skip_frame") << QStringLiteral("nokey") << QStringLiteral("-noaccurate_seek");
    }
    // The picture is scaled down to at most kMaxSide on its longer side before it is converted,
    // so what crosses the pipe and what the program holds stay small whatever the video.
    arguments << QStringLiteral("-ss") << QString::number(seconds, 'f', 3) << QStringLiteral("-i")
              << QStringLiteral("file:") + videoPath << QStringLiteral("-map") << QStringLiteral("0:v:0")
              << QStringLiteral("-frames:v") << QStringLiteral("1") << QStringLiteral("-an") << QStringLiteral("-sn")
              << QStringLiteral("-dn") << QStringLiteral("-vf")
              << QStringLiteral("scale='min(iw,%1)':'min(ih,%1)':force_original_aspect_ratio=decrease").arg(kMaxSide)
              // A keyframe before the time asked for has a time below the start; kept as it comes.
              << QStringLiteral("-fps_mode") << QStringLiteral("passthrough") << QStringLiteral("-pix_fmt")
              << QStringLiteral("rgba") << QStringLiteral("-c:v") << QStringLiteral("pam") << QStringLiteral("-f")
              << QStringLiteral("image2pipe") << QStringLiteral("pipe:1");
    return arguments;
}

QCoro::Task<ExtractedFrame> FFmpegFrameExtractor::frameAtFraction(
    QString videoPath, double fraction, CancelTokenPtr cancel)
{
    const auto programs = co_await m_programs();
    if (cancel->isCancelled()) {
        co_return ExtractedFrame {};
    }
    if (!programs) {
        co_return ExtractedFrame { std::nullopt, QStringLiteral("FFmpeg is not available") };
    }
    const auto probed = co_await probe(programs->ffprobe, videoPath, cancel);
    if (cancel->isCancelled()) {
        co_return ExtractedFrame {};
    }
    const double clamped = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    const double position = probed.seconds ? *probed.seconds * clamped : 0.0;
    const auto output = co_await run(
        programs->ffmpeg, frameArguments(videoPath, position, probed.width, probed.height), kProcessHangBound, cancel);
    if (cancel->isCancelled()) {
        co_return ExtractedFrame {};
    }
    if (!output.ok) {
        co_return ExtractedFrame { std::nullopt, output.failure };
    }
    auto frame = parsePam(output.standardOutput);
    if (!frame) {
        // FFmpeg may end well and still give nothing, a time past the last frame for one.
        co_return ExtractedFrame { std::nullopt,
            QStringLiteral("ffmpeg gave no frame at %1 s").arg(position, 0, 'f', 3)
                + (output.said.isEmpty() ? QString() : QStringLiteral(": ") + output.said) };
    }
    co_return ExtractedFrame { std::move(frame), {} };
}

std::optional<RawFrame> FFmpegFrameExtractor::parsePam(const QByteArray& data)
{
    QByteArray buffer = data;
    bool malformed = false;
    return FFmpegFrameStream::takePam(buffer, malformed);
}

QByteArray FFmpegFrameExtractor::encodeJpeg(const RawFrame& frame, int quality)
{
    if (!frame.isValid()) {
        return {};
    }
    const QImage image(reinterpret_cast<const uchar*>(frame.rgba.constData()), frame.width, frame.height,
        qsizetype(frame.width) * 4, QImage::Format_RGBA8888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", quality)) {
        return {};
    }
    return bytes;
}

} // namespace vandrel::platform
