/*
 * Builds test clips whose pictures carry their own frame index as a grid of 16 blocks, and reads
 * those indices back after decoding. Every FFmpeg or ffprobe call goes through run, which keeps
 * reading standard output while it waits and throws std::runtime_error when the tool cannot start,
 * crashes or exits non-zero. The writer draws each bit with an FFmpeg expression on an 8x2 source
 * and scales it up. The reader scales each decoded picture back down to 8x2 gray bytes and sets
 * each bit by a threshold. runsOf then groups the decoded numbers into runs of consecutive frames,
 * and probeDurationMs reads the container duration.
 */
#include "tests/support/frame_numbered_clip.h"

#include <QProcess>

#include <cmath>
#include <stdexcept>

namespace vandrel::test_support {

namespace {

constexpr int kColumns = 8;
constexpr int kRows = 2;
// A frame read back is exactly kBits gray bytes, one per block, in row-major order.
constexpr int kBits = kColumns * kRows;

QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(30000)) {
        throw std::runtime_error(("cannot start " + program).toStdString());
    }
    // Raw frames of a long clip exceed any pipe buffer, so drain while waiting.
    QByteArray output;
    // waitForFinished also returns false when the process has already ended abnormally, so the
    // state check ends the loop instead of polling forever.
    while (!process.waitForFinished(100)) {
        output += process.readAllStandardOutput();
        if (process.state() == QProcess::NotRunning) {
            break;
        }
    }
    // Collects whatever arrived after the last poll.
    output += process.readAllStandardOutput();
    // A crash or a non-zero exit code throws, with at most the last 2000 bytes of standard error.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        throw std::runtime_error(
            (program + " failed: " + QString::fromUtf8(process.readAllStandardError().right(2000))).toStdString());
    }
    return output;
}

} // namespace

int frameNumberedClipFrames(double seconds, int fps)
{
    // Rounds to the nearest frame: 2.0 s at 30 fps gives 60, and 1.01 s gives lround(30.3) = 30.
    return static_cast<int>(std::lround(seconds * fps));
}

void makeFrameNumberedClip(const QString& path, double seconds, QSize size, ClipTiming timing)
{
    const int frames = frameNumberedClipFrames(seconds, timing.fps);
    // The duration is recomputed from the whole frame count so the tone and -t end on a frame
    // boundary: 1.01 s at 30 fps gives 30 frames and "1.000000".
    const auto duration = QString::number(static_cast<double>(frames) / timing.fps, 'f', 6);
    // Each pixel of the tiny source is one bit; nearest-neighbour scaling turns it into a block, which
    // keeps the per-pixel expression cheap even for long high-resolution clips.
    const auto bit = QStringLiteral("(X+%1*Y)").arg(kColumns);
    // geq tests bit X+8*Y of the frame index N and draws white (235) or black (16). Frame 5 is
    // binary 101, so columns 0 and 2 of row 0 are white.
    const auto video = QStringLiteral("color=c=black:s=%1x%2:r=%3,format=gray,"
                                      "geq=lum='if(mod(floor(N/pow(2,%4)),2),235,16)',"
                                      "scale=%5:%6:flags=neighbor,format=yuv420p")
                           .arg(kColumns)
                           .arg(kRows)
                           .arg(timing.fps)
                           .arg(bit)
                           .arg(size.width())
                           .arg(size.height());
    // Equal -g and -keyint_min with -sc_threshold 0 put keyframes exactly every keyframeInterval
    // frames; with the defaults, at frames 0, 30 and 60.
    run("ffmpeg",
        { "-v", "error", "-y", "-f", "lavfi", "-i", video, "-f", "lavfi", "-i",
            "sine=frequency=440:sample_rate=44100:duration=" + duration, "-c:v", "libx264", "-preset", "veryfast", "-g",
            QString::number(timing.keyframeInterval), "-keyint_min", QString::number(timing.keyframeInterval),
            "-sc_threshold", "0", "-pix_fmt", "yuv420p", "-c:a", "aac", "-t", duration, path });
}

QList<int> readFrameNumbers(const QString& path)
{
    // Area scaling down to one pixel per block averages each block, so the edges H.264 blurs count
    // for little.
    const auto scale = QStringLiteral("scale=%1:%2:flags=area,format=gray").arg(kColumns).arg(kRows);
    // Passthrough keeps FFmpeg from dropping or duplicating pictures to fit a rate, and -an skips
    // the audio; the raw gray bytes come back on standard output.
    const auto raw = run("ffmpeg",
        { "-v", "error", "-i", path, "-an", "-vf", scale, "-fps_mode", "passthrough", "-f", "rawvideo", "-" });
    QList<int> frames;
    // A trailing partial frame shorter than kBits bytes is ignored.
    for (qsizetype offset = 0; offset + kBits <= raw.size(); offset += kBits) {
        int number = 0;
        for (int i = 0; i < kBits; ++i) {
            const auto level = static_cast<unsigned char>(raw[offset + i]);
            // Levels of 60 or below read as 0 and levels of 190 or above read as 1; anything
            // between makes the whole picture -1.
            if (level > 60 && level < 190) {
                number = -1;
                break;
            }
            if (level >= 190) {
                // Bit i is byte i, matching the X+8*Y order the writer uses.
                number |= 1 << i;
            }
        }
        frames << number;
    }
    return frames;
}

QList<FrameRun> runsOf(const QList<int>& frames)
{
    QList<FrameRun> runs;
    for (const int frame : frames) {
        // A frame extends the last run only when it follows that run directly and the run is not
        // an unreadable one. For example, [3,4,5,9,-1,0] gives {3,5}, {9,9}, {-1,-1}, {0,0}.
        if (!runs.isEmpty() && runs.last().last + 1 == frame && runs.last().last >= 0) {
            runs.last().last = frame;
        } else {
            runs << FrameRun { frame, frame };
        }
    }
    return runs;
}

qint64 probeDurationMs(const QString& path)
{
    const auto output = run("ffprobe",
        { "-v", "error", "-show_entries", "format=duration", "-of", "default=noprint_wrappers=1:nokey=1", path });
    bool ok = false;
    const double seconds = QString::fromUtf8(output).trimmed().toDouble(&ok);
    // An answer that does not parse as a number gives -1. Otherwise the value is rounded to the
    // nearest millisecond: 1.2345 s gives 1235.
    return ok ? std::llround(seconds * 1000) : -1;
}

} // namespace vandrel::test_support
