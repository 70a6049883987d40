#pragma once

#include "platform/plugins/frame_extraction/frame_extractor.h"

#include <QDateTime>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace vandrel::platform {

// Frames decoded by FFmpeg child processes: ffprobe for the length, ffmpeg writing one frame as
// PAM (whose header carries the size after any rotation) to its standard output. JPEG encoding
// is Qt's.
class FFmpegFrameExtractor : public FrameExtractor {
public:
    struct Programs {
        QString ffmpeg;
        QString ffprobe;
    };
    // Where the programs are, once they are in place (an installation may still be unpacking
    // them); none when they cannot be had.
    using ProgramSource = std::function<QCoro::Task<std::optional<Programs>>()>;

    // Programs by path; empty: `ffmpeg` and `ffprobe` looked up on the search path.
    explicit FFmpegFrameExtractor(QString ffmpegProgram = {}, QString ffprobeProgram = {});
    explicit FFmpegFrameExtractor(ProgramSource programs);

    QCoro::Task<std::optional<RawFrame>> frameAtFraction(QString videoPath, double fraction) override;
    QByteArray encodeJpeg(const RawFrame& frame, int quality) override;

    // A PAM image (RGB_ALPHA, 8 bits) as a raw frame; none for anything else.
    static std::optional<RawFrame> parsePam(const QByteArray& data);

private:
    struct Output {
        bool ok = false;
        QByteArray standardOutput;
    };
    static QCoro::Task<Output> run(QString program, QStringList arguments, std::chrono::milliseconds timeout);
    QCoro::Task<std::optional<double>> durationOf(const QString& ffprobe, const QString& videoPath);

    ProgramSource m_programs;
    // The last probed file: callers ask for several frames of one video in a row.
    struct ProbedLength {
        QString path;
        QDateTime modified;
        qint64 size = -1;
        double seconds = 0;
    };
    std::optional<ProbedLength> m_lastLength;
};

} // namespace vandrel::platform
