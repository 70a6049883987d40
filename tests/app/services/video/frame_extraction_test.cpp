// Frames out of real videos with the system's FFmpeg: several frames from one run, and one frame of a
// picture far larger than a screen.
#include "app/services/utility/path_utils.h"
#include "app/services/video/video_thumbnail_desktop.h"
#include "platform/plugins/frame_extraction/ffmpeg_frame_extractor.h"
#include "platform/plugins/frame_extraction/ffmpeg_frame_stream.h"
#include "tests/support/await_task.h"
#include "tests/support/frame_numbered_clip.h"
#include "tests/support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

using namespace vandrel;
using vandrel::test_support::awaitTask;
using vandrel::test_support::TempHome;

namespace {

// Searches the PATH; the result is empty if no ffmpeg is found there.
QString ffmpeg()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

// Ids of live processes whose command line mentions the text (a zombie has none).
QList<qint64> processesMentioning(const QString& text)
{
    QList<qint64> found;
    // Reads /proc, so this works only on Linux; cmdline separates arguments with NUL bytes, which
    // become spaces before the search, and entries that can't be opened, such as processes already
    // gone, are skipped.
    for (const auto& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile cmdline("/proc/" + pid + "/cmdline");
        if (cmdline.open(QIODevice::ReadOnly)
            && QString::fromUtf8(cmdline.readAll().replace('\0', ' ')).contains(text)) {
            found << pid.toLongLong();
        }
    }
    return found;
}

// The number a frame of a frame-numbered clip shows.
int frameNumberOf(const platform::RawFrame& frame, const QString& folder)
{
    // Saves the frame as a PNG in the folder and reads back the number drawn in it; -2 marks a
    // failed save or an unreadable number, a value no real frame takes.
    const QString png = QDir(folder).filePath(QStringLiteral("frame.png"));
    // The stride is width × 4 bytes because each RGBA8888 pixel takes four; QImage wraps the
    // buffer without copying, so the frame must outlive the image.
    const QImage image(reinterpret_cast<const uchar*>(frame.rgba.constData()), frame.width, frame.height,
        qsizetype(frame.width) * 4, QImage::Format_RGBA8888);
    if (!image.save(png)) {
        return -2;
    }
    return test_support::readFrameNumbers(png).value(0, -2);
}

// seconds is the clip's length, interval the spacing of the requested times and count how many
// times are asked for.
struct StreamCase {
    const char* name;
    double seconds;
    double interval;
    int count;
    // The frame number handed over for each index, in the order handed over.
    QList<std::pair<int, int>> frames;
};

class FrameStream : public testing::TestWithParam<StreamCase> { };

TEST_P(FrameStream, HandsOverTheFrameAtEachTimeInOrder)
{
    const auto& param = GetParam();
    TempHome home;
    // The name holds a space, quotes and a non-ASCII letter, so the path must reach FFmpeg
    // unchanged.
    const QString clip = QDir(home.path()).filePath(QStringLiteral("clip 'numbered' ä.mp4"));
    test_support::makeFrameNumberedClip(clip, param.seconds, QSize(640, 360));
    QList<std::pair<int, int>> handed;
    QList<QSize> sizes;
    // Every frame must come back 256×144: 640×360 scaled by 0.4 so its longer side is 256, keeping
    // 16:9.
    platform::FFmpegFrameStream stream(
        { ffmpeg(), clip, param.interval, param.count, 256 }, [&](int index, const platform::RawFrame& frame) {
            handed << std::make_pair(index, frameNumberOf(frame, home.path()));
            sizes << QSize(frame.width, frame.height);
        });
    EXPECT_TRUE(awaitTask(stream.run(), "run", std::chrono::minutes(2)));
    EXPECT_EQ(handed, param.frames);
    EXPECT_EQ(sizes, QList<QSize>(param.frames.size(), QSize(256, 144)));
}

// The expected numbers follow from a 30 frames a second clip: index i at i × interval seconds
// shows frame i × interval × 30, e.g. 0.7 s gives 21. In past_the_end a 10.5 s clip asked four
// times at 5 s yields indices 0 to 2 only, since 15 s lies past its end.
INSTANTIATE_TEST_SUITE_P(Cases, FrameStream,
    testing::Values(
        StreamCase { "every_five_seconds", 21.0, 5.0, 5, { { 0, 0 }, { 1, 150 }, { 2, 300 }, { 3, 450 }, { 4, 600 } } },
        // A time past the last frame has none.
        StreamCase { "past_the_end", 10.5, 5.0, 4, { { 0, 0 }, { 1, 150 }, { 2, 300 } } },
        StreamCase { "odd_interval", 3.0, 0.7, 4, { { 0, 0 }, { 1, 21 }, { 2, 42 }, { 3, 63 } } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameStream, ACancelEndsFFmpegEvenWhileItWaitsForInput)
{
    TempHome home;
    // A video that never delivers a byte: FFmpeg waits on it for as long as it lives.
    const QString video = QDir(home.path()).filePath(QStringLiteral("never ready.mp4"));
    // A named pipe opened for reading blocks until a writer appears, and none ever does.
    ASSERT_EQ(::mkfifo(QFile::encodeName(video).constData(), 0600), 0);
    int handed = 0;
    platform::FFmpegFrameStream stream(
        { ffmpeg(), video, 5.0, 10, 256 }, [&](int, const platform::RawFrame&) { ++handed; });
    auto run = stream.run();
    // The input is looked for as FFmpeg receives it, with the file: prefix; waiting until such a
    // process exists makes the cancel hit a running FFmpeg rather than one not yet started.
    const QString input = QStringLiteral("file:") + video;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !processesMentioning(input).isEmpty(); }, 60000));
    stream.cancel();
    EXPECT_FALSE(awaitTask(std::move(run), "run"));
    EXPECT_EQ(handed, 0);
    EXPECT_TRUE(processesMentioning(input).isEmpty());
    // Clears leftovers only when the check above has failed, so a failing run doesn't leave FFmpeg
    // blocked on the pipe.
    for (const auto pid : processesMentioning(input)) {
        ::kill(pid_t(pid), SIGKILL);
    }
}

TEST(FrameExtractor, AHugePictureGivesScreenSizedThumbnails)
{
    TempHome home;
    const QString clip = QDir(home.path()).filePath(QStringLiteral("huge.mp4"));
    QProcess make;
    // An 8192×8192 test pattern, five frames a second for one second, encoded with libx264; the
    // five minute wait allows for encoding at that size.
    make.start(ffmpeg(),
        { "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=8192x8192:rate=5:duration=1", "-c:v", "libx264",
            "-preset", "ultrafast", "-pix_fmt", "yuv420p", clip });
    ASSERT_TRUE(make.waitForFinished(300000) && make.exitCode() == 0) << make.readAllStandardError().toStdString();

    services::VideoThumbnailDesktop thumbnails(std::make_shared<platform::FFmpegFrameExtractor>());
    QStringList paths;
    QStringList errors;
    bool done = false;
    // The three handlers take each thumbnail path, each error and the end of the run; the test
    // waits up to ten minutes for the end.
    thumbnails.createThumbnails(6, clip,
        { [&](const QString& path) { paths << path; }, [&](const QString& error) { errors << error; },
            [&] { done = true; } });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 600000));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    ASSERT_EQ(paths.size(), 6);
    for (const auto& path : paths) {
        QImage image;
        ASSERT_TRUE(image.load(path, "JPEG")) << path.toStdString();
        // Both sides must equal kMaxSide, so the square picture is scaled down to that bound
        // instead of keeping its source size.
        EXPECT_EQ(
            image.size(), QSize(platform::FFmpegFrameExtractor::kMaxSide, platform::FFmpegFrameExtractor::kMaxSide));
    }
}

} // namespace
