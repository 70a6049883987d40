#include "tests/support/synced_clip.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace vandrel::test_support;

namespace {

constexpr double kClipSeconds = 3;
constexpr double kAudioFrame = 1024.0 / 44100;
// What the measurement itself may be off by.
constexpr double kPrecision = 0.002;

QByteArray output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(120000) && process.exitCode() == 0)
        << program.toStdString() << " " << process.readAllStandardError().right(2000).toStdString();
    return process.readAllStandardOutput();
}

double videoStartOf(const QString& path)
{
    return output("ffprobe",
        { "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=start_time", "-of",
            "default=noprint_wrappers=1:nokey=1", path })
        .trimmed()
        .toDouble();
}

// Keyframes that are no IDR pictures: the packets marked as keyframes less the IDR slices of the
// stream, one slice a picture as x264 writes them.
int keyframesBesidesIdr(const QString& path)
{
    const auto flags = output("ffprobe",
        { "-v", "error", "-select_streams", "v:0", "-show_entries", "packet=flags", "-of", "csv=p=0", path });
    const auto keyframes = int(flags.count('K'));
    const auto stream = output("ffmpeg",
        { "-v", "error", "-i", path, "-map", "0:v:0", "-c", "copy", "-bsf:v", "h264_mp4toannexb", "-f", "h264", "-" });
    const QByteArray startCode("\0\0\1", 3);
    int idr = 0;
    for (auto i = stream.indexOf(startCode); i >= 0 && i + 3 < stream.size(); i = stream.indexOf(startCode, i + 3)) {
        idr += (stream[i + 3] & 0x1f) == 5 ? 1 : 0;
    }
    return keyframes - idr;
}

struct Format {
    const char* name;
    SyncedClipFormat format;
};

const Format kFormats[] = {
    { "30 fps", { { 30, 1 }, 30 } },
    { "29.97 fps", { { 30000, 1001 }, 30 } },
    { "open GOP", { { 30, 1 }, 30, true } },
    { "stamped from 0.5 s", { { 30, 1 }, 30, false, 0.5 } },
};

// Every frame of the clip can be read back, its clicks are heard with their pictures, its sound ends
// with them, and it is encoded as the row says.
TEST(SyncedClip, HearsEveryClickWithItsPicture)
{
    QTemporaryDir dir;
    for (const auto& [name, format] : kFormats) {
        SCOPED_TRACE(name);
        const auto path = dir.filePath(QStringLiteral("clip.mp4"));
        makeSyncedClip(path, kClipSeconds, QSize(160, 120), format);

        const auto [pictures, audio, packets] = readClip(path);
        const auto frames = int(std::lround(kClipSeconds * format.rate.numerator / format.rate.denominator));
        ASSERT_EQ(pictures.size(), frames);
        for (int i = 0; i < frames; ++i) {
            ASSERT_EQ(pictures[i].frame, i);
        }
        EXPECT_EQ(frameRateOf(path), format.rate);
        EXPECT_NEAR(videoStartOf(path), format.startSeconds, 0.001);
        EXPECT_EQ(keyframesBesidesIdr(path) > 0, format.openGop);

        const auto offsets = clickOffsets(pictures, audio, format.rate);
        // The click at 0 s sits at the clip's start, as at a cut.
        ASSERT_EQ(offsets.size(), 2) << describe(offsets);
        for (const auto& click : offsets) {
            EXPECT_NEAR(click.offset, 0, kPrecision) << describe(offsets);
        }
        // AAC leaves less than a frame of silence after the last click; the sound may start that much
        // before the first picture (a clip stamped from later than zero keeps the encoder's priming).
        EXPECT_NEAR(audio.end(), pictures.last().seconds + format.rate.secondsOf(1), kAudioFrame);
    }
}

// Sound moved against the pictures is measured as moved, each way.
TEST(SyncedClip, MeasuresSoundMovedAgainstThePictures)
{
    QTemporaryDir dir;
    const auto clip = dir.filePath(QStringLiteral("clip.mp4"));
    const SyncedClipFormat format;
    makeSyncedClip(clip, kClipSeconds, QSize(160, 120), format);
    for (const double moved : { 0.05, -0.05 }) {
        SCOPED_TRACE(moved);
        const auto path = dir.filePath(QStringLiteral("moved.mp4"));
        output("ffmpeg",
            { "-v", "error", "-y", "-i", clip, "-itsoffset", QString::number(moved), "-i", clip, "-map", "0:v", "-map",
                "1:a", "-c", "copy", path });
        const auto reading = readClip(path);
        const auto offsets = clickOffsets(reading.pictures, reading.audio, format.rate);
        ASSERT_FALSE(offsets.isEmpty());
        for (const auto& click : offsets) {
            EXPECT_NEAR(click.offset, moved, kPrecision) << describe(offsets);
        }
    }
}

// The beep heard before a join tells which second's end is heard there: the kept one where the
// sound is cut with the pictures, the deleted one where the next stretch's sound starts 80 ms early.
TEST(SyncedClip, HearsWhichSecondEndsBeforeAJoin)
{
    QTemporaryDir dir;
    const auto clip = dir.filePath(QStringLiteral("clip.mp4"));
    const SyncedClipFormat format { { 25, 1 }, 25 };
    makeSyncedClip(clip, 4, QSize(160, 120), format);
    for (const double early : { 0.0, 0.08 }) {
        SCOPED_TRACE(early);
        const auto path = dir.filePath(QStringLiteral("joined.mp4"));
        const auto graph
            = QStringLiteral("[0:v]trim=end=1,setpts=PTS-STARTPTS[v0];[0:v]trim=start=3,setpts=PTS-STARTPTS[v1];"
                             "[v0][v1]concat=n=2:v=1:a=0[v];[0:a]atrim=end=%1,asetpts=PTS-STARTPTS[a0];"
                             "[0:a]atrim=start=%2,asetpts=PTS-STARTPTS[a1];[a0][a1]concat=n=2:v=0:a=1[a]")
                  .arg(1 - early)
                  .arg(3 - early);
        output("ffmpeg",
            { "-v", "error", "-y", "-i", clip, "-filter_complex", graph, "-map", "[v]", "-map", "[a]", "-c:v",
                "libx264", "-c:a", "aac", path });
        const auto reading = readClip(path);
        const auto joins = soundsBeforeJoins(reading.pictures, reading.audio, format.rate);
        ASSERT_EQ(joins.size(), 1) << describe(joins);
        EXPECT_EQ(joins[0].expected, 1);
        EXPECT_EQ(joins[0].heard, early == 0 ? 1 : 3) << describe(joins);
        EXPECT_NEAR(joins[0].at, 1, 0.001);
    }
}

} // namespace
