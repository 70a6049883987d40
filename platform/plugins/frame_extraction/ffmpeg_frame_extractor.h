#pragma once

#include "platform/plugins/frame_extraction/frame_extractor.h"

#include <QDateTime>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace vandrel::platform {

// Frames decoded by FFmpeg child processes: ffprobe for the length and the picture's size, ffmpeg
// writing one frame as PAM (whose header carries the size after any rotation) to its standard
// output. JPEG encoding is Qt's.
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

    QCoro::Task<std::optional<QString>> unreadable(QString videoPath, CancelTokenPtr cancel) override;
    QCoro::Task<ExtractedFrame> frameAtFraction(QString videoPath, double fraction, CancelTokenPtr cancel) override;
    QByteArray encodeJpeg(const RawFrame& frame, int quality) override;

    // A PAM image (RGB_ALPHA, 8 bits) as a raw frame; none for anything else.
    static std::optional<RawFrame> parsePam(const QByteArray& data);

    // Frames come at most this many pixels on their longer side; smaller ones at their own size.
    static constexpr int kMaxSide = 1920;
    // Pictures larger than this are read at the keyframe at or before the time asked for.
    static constexpr int kHugeWidth = 4096;
    static constexpr int kHugeHeight = 2304;
    static constexpr int kDecoderThreads = 2;
    // The arguments of the frame at `seconds` of a video of the given stored size (0 when unknown).
    static QStringList frameArguments(const QString& videoPath, double seconds, int width, int height);

private:
    struct Output {
        bool ok = false;
        QByteArray standardOutput;
        // Why it is not ok.
        QString failure;
        // The end of what the program wrote to its standard error, whatever its exit.
        QString said;
    };
    // A cancel kills the process and waits for it; the run then ends, not ok, from the event loop.
    static QCoro::Task<Output> run(
        QString program, QStringList arguments, std::chrono::milliseconds timeout, CancelTokenPtr cancel);
    struct Probed {
        std::optional<double> seconds;
        int width = 0;
        int height = 0;
        // Why no frame can come from the file; empty when frames can.
        QString error;
    };
    QCoro::Task<Probed> probe(const QString& ffprobe, const QString& videoPath, CancelTokenPtr cancel);

    ProgramSource m_programs;
    // The last probed file: callers ask for several frames of one video in a row.
    struct ProbedFile {
        QString path;
        QDateTime modified;
        qint64 size = -1;
        Probed probed;
    };
    std::optional<ProbedFile> m_lastProbe;
};

} // namespace vandrel::platform
