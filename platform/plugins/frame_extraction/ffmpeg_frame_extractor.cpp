#include "platform/plugins/frame_extraction/ffmpeg_frame_extractor.h"

#include "platform/plugins/child_process/child_process.h"

#include <QBuffer>
#include <QCoroProcess>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <memory>

namespace vandrel::platform {

namespace {

// A frame is small work; a process that takes longer than this is stuck (a damaged file, a pipe).
constexpr std::chrono::seconds kProcessTimeout { 30 };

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
    QString program, QStringList arguments, std::chrono::milliseconds timeout)
{
    auto process = std::make_unique<QProcess>();
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    startChildProcess(*process, program, arguments, QIODevice::ReadOnly);
    if (!co_await qCoro(*process).waitForStarted(timeout)) {
        co_return Output {};
    }
    if (!co_await qCoro(*process).waitForFinished(timeout)) {
        process->kill();
        process->waitForFinished(1000);
        co_return Output {};
    }
    Output output;
    output.ok = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    output.standardOutput = process->readAllStandardOutput();
    co_return output;
}

QCoro::Task<std::optional<double>> FFmpegFrameExtractor::durationOf(const QString& ffprobe, const QString& videoPath)
{
    const QFileInfo file(videoPath);
    if (m_lastLength && m_lastLength->path == file.absoluteFilePath() && m_lastLength->modified == file.lastModified()
        && m_lastLength->size == file.size()) {
        co_return m_lastLength->seconds;
    }
    // The "file:" prefix keeps a path that starts with "-" from being read as an option.
    const QStringList arguments { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
        QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1:nokey=1"),
        QStringLiteral("file:") + videoPath };
    const auto output = co_await run(ffprobe, arguments, kProcessTimeout);
    if (!output.ok) {
        co_return std::nullopt;
    }
    bool ok = false;
    const double seconds = QString::fromUtf8(output.standardOutput).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0) {
        co_return std::nullopt;
    }
    m_lastLength = ProbedLength { file.absoluteFilePath(), file.lastModified(), file.size(), seconds };
    co_return seconds;
}

QCoro::Task<std::optional<RawFrame>> FFmpegFrameExtractor::frameAtFraction(QString videoPath, double fraction)
{
    const auto programs = co_await m_programs();
    if (!programs) {
        co_return std::nullopt;
    }
    const auto duration = co_await durationOf(programs->ffprobe, videoPath);
    const double clamped = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    const double position = duration ? *duration * clamped : 0.0;
    const QStringList arguments { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
        QStringLiteral("-ss"), QString::number(position, 'f', 3), QStringLiteral("-i"),
        QStringLiteral("file:") + videoPath, QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-an"),
        QStringLiteral("-pix_fmt"), QStringLiteral("rgba"), QStringLiteral("-c:v"), QStringLiteral("pam"),
        QStringLiteral("-f"), QStringLiteral("image2pipe"), QStringLiteral("pipe:1") };
    const auto output = co_await run(programs->ffmpeg, arguments, kProcessTimeout);
    if (!output.ok) {
        co_return std::nullopt;
    }
    co_return parsePam(output.standardOutput);
}

std::optional<RawFrame> FFmpegFrameExtractor::parsePam(const QByteArray& data)
{
    const auto headerEnd = data.indexOf("ENDHDR\n");
    if (!data.startsWith("P7\n") || headerEnd < 0) {
        return std::nullopt;
    }
    RawFrame frame;
    int depth = 0;
    int maxValue = 0;
    QByteArray tupleType;
    const auto lines = data.left(headerEnd).split('\n');
    for (const auto& line : lines) {
        const auto parts = line.simplified().split(' ');
        if (parts.size() != 2) {
            continue;
        }
        if (parts[0] == "WIDTH") {
            frame.width = parts[1].toInt();
        } else if (parts[0] == "HEIGHT") {
            frame.height = parts[1].toInt();
        } else if (parts[0] == "DEPTH") {
            depth = parts[1].toInt();
        } else if (parts[0] == "MAXVAL") {
            maxValue = parts[1].toInt();
        } else if (parts[0] == "TUPLTYPE") {
            tupleType = parts[1];
        }
    }
    if (depth != 4 || maxValue != 255 || tupleType != "RGB_ALPHA" || frame.width <= 0 || frame.height <= 0
        || frame.width > 16384 || frame.height > 16384) {
        return std::nullopt;
    }
    const qsizetype size = qsizetype(frame.width) * frame.height * 4;
    const qsizetype start = headerEnd + qsizetype(sizeof("ENDHDR\n") - 1);
    if (data.size() - start < size) {
        return std::nullopt;
    }
    frame.rgba = data.mid(start, size);
    return frame;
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
