#include "app/services/utility/path_utils.h"
#include "app/services/video/video_thumbnail_desktop.h"
#include "platform/plugins/frame_extraction/ffmpeg_frame_extractor.h"
#include "tests/app/services/upload/clip_fixture.h"
#include "tests/support/temp_home.h"

#include <QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <sys/stat.h>

using namespace vandrel::services;
using namespace vandrel::test_support;
using vandrel::platform::FFmpegFrameExtractor;
using vandrel::platform::FrameExtractor;
using vandrel::platform::RawFrame;

namespace {

struct Collected {
    QStringList paths;
    QStringList errors;
    bool done = false;
};

VideoThumbnail::Handlers collectInto(Collected& c)
{
    return { [&c](const QString& path) { c.paths << path; }, [&c](const QString& error) { c.errors << error; },
        [&c] { c.done = true; } };
}

bool waitDone(const Collected& c)
{
    return QTest::qWaitFor([&] { return c.done; }, 60000);
}

TEST(VideoThumbnail, SixFramesOfARealClipAsJpegFilesOfOneRun)
{
    TempHome home;
    const QString clip = QDir(home.path()).filePath(QStringLiteral("clip 'one' ä.mp4"));
    ASSERT_TRUE(makeClip(clip, 3.0));
    VideoThumbnailDesktop thumbnails(std::make_shared<FFmpegFrameExtractor>());
    Collected c;
    thumbnails.createThumbnails(6, clip, collectInto(c));
    // Nothing is delivered inside the call.
    EXPECT_TRUE(c.paths.isEmpty());
    ASSERT_TRUE(waitDone(c));
    EXPECT_TRUE(c.errors.isEmpty()) << c.errors.join("; ").toStdString();
    ASSERT_EQ(c.paths.size(), 6);
    const QRegularExpression name(
        QStringLiteral("^([0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12})_0([1-6])\\.jpg$"));
    std::set<QString> uuids;
    for (int i = 0; i < 6; ++i) {
        const QFileInfo info(c.paths[i]);
        EXPECT_EQ(info.absolutePath(), PathUtils::getTempDirectory());
        const auto match = name.match(info.fileName());
        ASSERT_TRUE(match.hasMatch()) << info.fileName().toStdString();
        EXPECT_EQ(match.captured(2).toInt(), i + 1);
        uuids.insert(match.captured(1));
        QImage image;
        ASSERT_TRUE(image.load(c.paths[i], "JPEG"));
        EXPECT_EQ(image.size(), QSize(320, 240));
    }
    EXPECT_EQ(uuids.size(), 1u);
    // The frames are taken at different positions of the clip (the test source moves).
    EXPECT_NE(QImage(c.paths[0]), QImage(c.paths[5]));

    // A second run of the same video gets its own names.
    Collected again;
    thumbnails.createThumbnails(6, clip, collectInto(again));
    ASSERT_TRUE(waitDone(again));
    ASSERT_EQ(again.paths.size(), 6);
    EXPECT_NE(QFileInfo(again.paths[0]).fileName(), QFileInfo(c.paths[0]).fileName());
}

TEST(VideoThumbnail, ADamagedVideoGivesNoFramesAndEnds)
{
    TempHome home;
    const QString clip = QDir(home.path()).filePath(QStringLiteral("broken.mp4"));
    ASSERT_TRUE(makeDamagedClip(clip));
    VideoThumbnailDesktop thumbnails(std::make_shared<FFmpegFrameExtractor>());
    Collected c;
    thumbnails.createThumbnails(6, clip, collectInto(c));
    ASSERT_TRUE(waitDone(c));
    EXPECT_TRUE(c.paths.isEmpty());
}

// Frames scripted per index: a frame, no frame, or a frame that cannot be encoded.
class ScriptedExtractor : public FrameExtractor {
public:
    enum class Outcome { frame, noFrame, unencodable };

    QCoro::Task<std::optional<RawFrame>> frameAtFraction(
        QString videoPath, double fraction, vandrel::platform::CancelTokenPtr) override
    {
        fractions.push_back(fraction);
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (onFrame) {
            onFrame(int(fractions.size()) - 1, videoPath);
        }
        const auto outcome = outcomes.value(int(fractions.size()) - 1, Outcome::frame);
        ++returned;
        if (outcome == Outcome::noFrame) {
            co_return std::nullopt;
        }
        RawFrame frame { 4, 2, QByteArray(4 * 2 * 4, '\x7f') };
        if (outcome == Outcome::unencodable) {
            frame = RawFrame { 5, 2, QByteArray(5 * 2 * 4, '\x7f') };
        }
        co_return frame;
    }
    QByteArray encodeJpeg(const RawFrame& frame, int quality) override
    {
        qualities.push_back(quality);
        return frame.width == 5 ? QByteArray() : QByteArray("jpeg");
    }

    QList<Outcome> outcomes;
    std::function<void(int index, const QString& path)> onFrame;
    std::vector<double> fractions;
    std::vector<int> qualities;
    // Frames handed back so far; the run goes on to the next one as soon as it has one.
    int returned = 0;
};

TEST(VideoThumbnail, AFailedFrameIsReportedAndAMissingOneSkippedWhileTheRestComes)
{
    TempHome home;
    const QString clip = QDir(home.path()).filePath(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(makeDamagedClip(clip));
    auto extractor = std::make_shared<ScriptedExtractor>();
    using O = ScriptedExtractor::Outcome;
    extractor->outcomes = { O::frame, O::unencodable, O::noFrame, O::frame, O::frame, O::frame };
    VideoThumbnailDesktop thumbnails(extractor);
    Collected c;
    thumbnails.createThumbnails(6, clip, collectInto(c));
    ASSERT_TRUE(waitDone(c));
    EXPECT_EQ(extractor->fractions, (std::vector<double> { 0.0, 1.0 / 6, 2.0 / 6, 3.0 / 6, 4.0 / 6, 5.0 / 6 }));
    EXPECT_EQ(extractor->qualities, std::vector<int>(5, 65));
    EXPECT_EQ(c.errors.size(), 1);
    QStringList suffixes;
    for (const auto& path : c.paths) {
        suffixes << path.right(7);
    }
    EXPECT_EQ(suffixes, (QStringList { "_01.jpg", "_04.jpg", "_05.jpg", "_06.jpg" }));
}

struct StopCase {
    const char* name;
    // What happens while frame 2 (index 1) is being extracted.
    std::function<void(const QString& clip, const VideoThumbnail::Cancel& cancel)> meanwhile;
    int thumbnails;
    bool done;
};

class VideoThumbnailStop : public testing::TestWithParam<StopCase> { };

TEST_P(VideoThumbnailStop, EndsEarly)
{
    TempHome home;
    const QString clip = QDir(home.path()).filePath(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(makeDamagedClip(clip));
    auto extractor = std::make_shared<ScriptedExtractor>();
    VideoThumbnailDesktop thumbnails(extractor);
    Collected c;
    VideoThumbnail::Cancel cancel;
    extractor->onFrame = [&](int index, const QString& path) {
        if (index == 1) {
            GetParam().meanwhile(path, cancel);
        }
    };
    cancel = thumbnails.createThumbnails(6, clip, collectInto(c));
    // Frame 2 has come back; a run that did not stop would already have asked for frame 3.
    ASSERT_TRUE(QTest::qWaitFor([&] { return extractor->returned >= 2; }, 10000));
    bool turned = false;
    QTimer::singleShot(0, [&] { turned = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return turned; }, 10000));
    EXPECT_EQ(extractor->fractions.size(), 2u);
    EXPECT_EQ(c.paths.size(), GetParam().thumbnails);
    EXPECT_TRUE(c.errors.isEmpty());
    EXPECT_EQ(c.done, GetParam().done);
    // Whatever the stop, no file of the run is left beyond those delivered.
    EXPECT_EQ(QDir(PathUtils::getTempDirectory()).entryList(QDir::Files).size(), c.paths.size());
}

// Ids of live processes whose command line mentions the text (a zombie has none).
QList<qint64> processesMentioning(const QString& text)
{
    QList<qint64> found;
    for (const auto& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile cmdline("/proc/" + pid + "/cmdline");
        if (cmdline.open(QIODevice::ReadOnly)
            && QString::fromUtf8(cmdline.readAll().replace('\0', ' ')).contains(text)) {
            found << pid.toLongLong();
        }
    }
    return found;
}

TEST(VideoThumbnail, AKilledProgramLeavesNoFFmpegBehind)
{
    TempHome home;
    // A video that never delivers a byte: the extractor's FFmpeg waits on it for as long as it lives.
    const QString video = QDir(home.path()).filePath(QStringLiteral("never ready.mp4"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(video).constData(), 0600), 0);
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(qEnvironmentVariable("VANDREL_OUTPUT_DIR") + "/thumbnail_child", { video });
    ASSERT_TRUE(program.waitForStarted(10000));
    // The extractor names its input "file:<path>"; the program's own command line has the bare path.
    const QString input = QStringLiteral("file:") + video;
    const bool extracting = QTest::qWaitFor([&] { return !processesMentioning(input).isEmpty(); }, 60000);
    program.kill();
    ASSERT_TRUE(program.waitForFinished(10000));
    ASSERT_TRUE(extracting) << "no FFmpeg started";
    EXPECT_TRUE(QTest::qWaitFor([&] { return processesMentioning(input).isEmpty(); }, 10000))
        << "left running after the kill: " << processesMentioning(input).size();
    // Whatever was left is this test's own.
    for (const auto pid : processesMentioning(input)) {
        ::kill(pid_t(pid), SIGKILL);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VideoThumbnailStop,
    testing::Values(
        StopCase { "cancelled", [](const QString&, const VideoThumbnail::Cancel& cancel) { cancel(); }, 1, false },
        // The frame in flight is still written; the stream then ends without an error.
        StopCase { "video_deleted", [](const QString& clip, const VideoThumbnail::Cancel&) { QFile::remove(clip); }, 2,
            true }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
