#include "app/services/utility/completion.h"
#include "app/services/utility/path_utils.h"
#include "app/services/video/video_entity.h"
#include "app/services/video/video_thumbnail_desktop.h"
#include "platform/plugins/frame_extraction/ffmpeg_frame_extractor.h"
#include "tests/app/services/upload/clip_fixture.h"
#include "tests/support/fakes/upload_fakes.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_bound.h"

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
using vandrel::platform::ExtractedFrame;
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

// FFmpeg cannot read either file: one error says why, and the run ends without trying the frames.
TEST(VideoThumbnail, AFileThatIsNoVideoGivesOneErrorAndEnds)
{
    const struct {
        const char* name;
        std::function<bool(const QString& path)> make;
    } cases[] = {
        { "damaged", [](const QString& path) { return makeDamagedClip(path); } },
        { "text renamed",
            [](const QString& path) {
                QFile file(path);
                return file.open(QIODevice::WriteOnly) && file.write("Meeting notes\nnot a video\n") > 0;
            } },
    };
    TempHome home;
    VideoThumbnailDesktop thumbnails(std::make_shared<FFmpegFrameExtractor>());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString clip = QDir(home.path()).filePath(QString(c.name) + ".mp4");
        ASSERT_TRUE(c.make(clip));
        Collected collected;
        thumbnails.createThumbnails(6, clip, collectInto(collected));
        ASSERT_TRUE(waitDone(collected));
        EXPECT_TRUE(collected.paths.isEmpty());
        ASSERT_EQ(collected.errors.size(), 1) << collected.errors.join("; ").toStdString();
        EXPECT_TRUE(collected.errors[0].startsWith("Cannot read " + clip + ": ffprobe exited with code"))
            << collected.errors[0].toStdString();
    }
}

// Frames scripted per index: a frame, no frame, a frame that cannot be encoded, or a wait that only a
// cancel ends.
class ScriptedExtractor : public FrameExtractor {
public:
    enum class Outcome { frame, noFrame, unencodable, hang };

    QCoro::Task<std::optional<QString>> unreadable(QString, vandrel::platform::CancelTokenPtr) override
    {
        ++probes;
        co_return unreadableBecause;
    }
    QCoro::Task<ExtractedFrame> frameAtFraction(
        QString videoPath, double fraction, vandrel::platform::CancelTokenPtr cancel) override
    {
        fractions.push_back(fraction);
        const auto outcome = outcomes.value(int(fractions.size()) - 1, Outcome::frame);
        if (outcome == Outcome::hang) {
            ++hanging;
            Completion<bool> stopped;
            cancel->attach([resolve = stopped.resolver()] { QTimer::singleShot(0, [resolve] { resolve(true); }); });
            co_await stopped;
            --hanging;
            co_return ExtractedFrame {};
        }
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (onFrame) {
            onFrame(int(fractions.size()) - 1, videoPath);
        }
        ++returned;
        if (outcome == Outcome::noFrame) {
            co_return ExtractedFrame { std::nullopt, QStringLiteral("ffmpeg exited with code 1: broken stream") };
        }
        RawFrame frame { 4, 2, QByteArray(4 * 2 * 4, '\x7f') };
        if (outcome == Outcome::unencodable) {
            frame = RawFrame { 5, 2, QByteArray(5 * 2 * 4, '\x7f') };
        }
        co_return ExtractedFrame { frame, {} };
    }
    QByteArray encodeJpeg(const RawFrame& frame, int quality) override
    {
        qualities.push_back(quality);
        return frame.width == 5 ? QByteArray() : QByteArray("jpeg");
    }

    std::optional<QString> unreadableBecause;
    QList<Outcome> outcomes;
    std::function<void(int index, const QString& path)> onFrame;
    int probes = 0;
    std::vector<double> fractions;
    std::vector<int> qualities;
    // Frames handed back so far; the run goes on to the next one as soon as it has one.
    int returned = 0;
    // Frames waiting for a cancel.
    int hanging = 0;
};

struct ReportCase {
    const char* name;
    std::optional<QString> unreadable;
    QList<ScriptedExtractor::Outcome> outcomes;
    std::vector<double> fractionsAsked;
    QStringList thumbnails;
    // What reaches the cloud logger, "%1" standing for the video.
    QStringList reports;
};

void PrintTo(const ReportCase& c, std::ostream* out)
{
    *out << c.name;
}

class VideoThumbnailReports : public testing::TestWithParam<ReportCase> { };

// Through the entity that the create page shows: each failure of the extraction reaches the cloud
// logger once, and the frames that can be made still are.
TEST_P(VideoThumbnailReports, EachFailureOnceToTheLogger)
{
    const auto& param = GetParam();
    TempHome home;
    const QString clip = QDir(home.path()).filePath(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(makeDamagedClip(clip));
    auto extractor = std::make_shared<ScriptedExtractor>();
    extractor->unreadableBecause = param.unreadable ? std::optional(param.unreadable->arg(clip)) : std::nullopt;
    extractor->outcomes = param.outcomes;
    auto media = std::make_shared<FakeMediaProcessor>();
    auto logger = std::make_shared<FakeCloudLogger>();
    VideoEntity entity(false, clip, { media, logger, std::make_shared<VideoThumbnailDesktop>(extractor) });
    entity.createThumbnails();
    ASSERT_EQ(media->probes.size(), 1u);
    media->probes[0].succeedProbe(3.0);

    const auto made = [&] { return entity.info().value().thumbnails().value_or(QStringList()).size(); };
    // On a hang, what did come is compared below.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return made() >= param.thumbnails.size() && logger->reports.size() >= size_t(param.reports.size()); },
        kHangMs));
    // A run that went on would ask for its next frame within this turn of the event loop.
    bool turned = false;
    QTimer::singleShot(0, [&] { turned = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return turned; }, kHangMs));

    EXPECT_EQ(extractor->probes, 1);
    EXPECT_EQ(extractor->fractions, param.fractionsAsked);
    for (const int quality : extractor->qualities) {
        EXPECT_EQ(quality, 65);
    }
    QStringList suffixes;
    for (const auto& path : entity.info().value().thumbnails().value_or(QStringList())) {
        suffixes << path.right(7);
    }
    EXPECT_EQ(suffixes, param.thumbnails);
    QStringList reported;
    for (const auto& [message, type] : logger->reports) {
        EXPECT_EQ(type, CloudLoggerErrorType::createThumbnails);
        reported << message.value_or("(none)");
    }
    QStringList expected;
    for (const auto& report : param.reports) {
        expected << report.arg(clip);
    }
    EXPECT_EQ(reported, expected);
}

using O = ScriptedExtractor::Outcome;
INSTANTIATE_TEST_SUITE_P(Cases, VideoThumbnailReports,
    testing::Values(
        ReportCase { "frames_that_fail", std::nullopt, { O::frame, O::unencodable, O::noFrame, O::frame, O::frame },
            { 0.0, 1.0 / 6, 2.0 / 6, 3.0 / 6, 4.0 / 6, 5.0 / 6 }, { "_01.jpg", "_04.jpg", "_05.jpg", "_06.jpg" },
            { "Cannot encode frame 2 of %1",
                "Cannot decode frame 3 of %1: ffmpeg exited with code 1: broken stream" } },
        // Not a frame is asked for once the file is known to be no video.
        ReportCase { "file_that_is_no_video", "Cannot read %1: ffprobe exited with code 1", {}, {}, {},
            { "Cannot read %1: ffprobe exited with code 1" } }),
    [](const auto& info) { return std::string(info.param.name); });

// The system's FFmpeg, and something done to the video while one frame is made: after the run has
// seen that the video is there, before FFmpeg opens it.
class MeddledExtractor : public FrameExtractor {
public:
    QCoro::Task<std::optional<QString>> unreadable(QString videoPath, vandrel::platform::CancelTokenPtr cancel) override
    {
        return m_ffmpeg.unreadable(std::move(videoPath), std::move(cancel));
    }
    QCoro::Task<ExtractedFrame> frameAtFraction(
        QString videoPath, double fraction, vandrel::platform::CancelTokenPtr cancel) override
    {
        const int index = asked++;
        if (meddle) {
            meddle(index);
        }
        auto extracted = co_await m_ffmpeg.frameAtFraction(videoPath, fraction, cancel);
        if (undo) {
            undo(index);
        }
        co_return extracted;
    }
    QByteArray encodeJpeg(const RawFrame& frame, int quality) override { return m_ffmpeg.encodeJpeg(frame, quality); }

    std::function<void(int index)> meddle;
    std::function<void(int index)> undo;
    int asked = 0;

private:
    FFmpegFrameExtractor m_ffmpeg;
};

// The thumbnail service as the entity uses it, noting the end of its stream.
class EndNotingThumbnails : public VideoThumbnail {
public:
    explicit EndNotingThumbnails(std::shared_ptr<FrameExtractor> extractor)
        : m_thumbnails(std::move(extractor))
    {
    }
    Cancel createThumbnails(int count, QString videoPath, Handlers handlers) override
    {
        handlers.onDone = [this, done = std::move(handlers.onDone)] {
            ended = true;
            if (done) {
                done();
            }
        };
        return m_thumbnails.createThumbnails(count, std::move(videoPath), std::move(handlers));
    }

    bool ended = false;

private:
    VideoThumbnailDesktop m_thumbnails;
};

struct MeddleCase {
    const char* name;
    // Done to the video at `clip` while frame 3 is made, and once FFmpeg is through with it; `aside`
    // is a free path beside it.
    std::function<void(const QString& clip, const QString& aside)> meddle;
    std::function<void(const QString& clip, const QString& aside)> undo;
    QStringList thumbnails;
    // The start and the end of each report, "%1" standing for the video.
    QList<std::pair<QString, QString>> reports;
    int framesAsked;
};

void PrintTo(const MeddleCase& c, std::ostream* out)
{
    *out << c.name;
}

class VideoThumbnailMeddled : public testing::TestWithParam<MeddleCase> { };

TEST_P(VideoThumbnailMeddled, ReportsOnlyFramesThatFailAndWhy)
{
    const auto& param = GetParam();
    TempHome home;
    const QString clip = QDir(home.path()).filePath(QStringLiteral("clip 'one' ä.mp4"));
    const QString aside = QDir(home.path()).filePath(QStringLiteral("aside.mp4"));
    ASSERT_TRUE(makeClip(clip, 3.0));
    auto extractor = std::make_shared<MeddledExtractor>();
    extractor->meddle = [&](int index) {
        if (index == 2) {
            param.meddle(clip, aside);
        }
    };
    extractor->undo = [&](int index) {
        if (index == 2 && param.undo) {
            param.undo(clip, aside);
        }
    };
    auto thumbnails = std::make_shared<EndNotingThumbnails>(extractor);
    auto media = std::make_shared<FakeMediaProcessor>();
    auto logger = std::make_shared<FakeCloudLogger>();
    VideoEntity entity(false, clip, { media, logger, thumbnails });
    entity.createThumbnails();
    ASSERT_EQ(media->probes.size(), 1u);
    media->probes[0].succeedProbe(3.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumbnails->ended; }, kHangMs));
    // A report sent on the way has reached the logger within this turn of the event loop.
    bool turned = false;
    QTimer::singleShot(0, [&] { turned = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return turned; }, kHangMs));

    EXPECT_EQ(extractor->asked, param.framesAsked);
    QStringList suffixes;
    for (const auto& path : entity.info().value().thumbnails().value_or(QStringList())) {
        suffixes << path.right(7);
    }
    EXPECT_EQ(suffixes, param.thumbnails);
    ASSERT_EQ(logger->reports.size(), size_t(param.reports.size()));
    for (size_t i = 0; i < logger->reports.size(); ++i) {
        const auto& [message, type] = logger->reports[i];
        EXPECT_EQ(type, CloudLoggerErrorType::createThumbnails);
        const QString text = message.value_or("(none)");
        EXPECT_TRUE(text.startsWith(param.reports[int(i)].first.arg(clip))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(param.reports[int(i)].second.arg(clip))) << text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VideoThumbnailMeddled,
    testing::Values(
        // FFmpeg finds no file: the stream ends there, as it would had the video gone a moment earlier.
        MeddleCase { "video_removed", [](const QString& clip, const QString&) { QFile::remove(clip); }, {},
            { "_01.jpg", "_02.jpg" }, {}, 3 },
        // A frame that FFmpeg cannot decode is reported with FFmpeg's own reason; the others still come.
        MeddleCase { "video_unreadable_for_one_frame",
            [](const QString& clip, const QString& aside) {
                QFile::rename(clip, aside);
                QFile text(clip);
                text.open(QIODevice::WriteOnly);
                text.write("Meeting notes\nnot a video\n");
            },
            [](const QString& clip, const QString& aside) {
                QFile::remove(clip);
                QFile::rename(aside, clip);
            },
            { "_01.jpg", "_02.jpg", "_04.jpg", "_05.jpg", "_06.jpg" },
            { { "Cannot decode frame 3 of %1: ffmpeg exited with code 1: ",
                "file:%1: Invalid data found when processing input" } },
            6 }),
    [](const auto& info) { return std::string(info.param.name); });

// The bound is on the whole run, wherever it is: the frame in hand is stopped, the run ends with one
// error, and nothing comes after it.
TEST(VideoThumbnail, AnExtractionThatHangsIsGivenUpWhole)
{
    TempHome home;
    const QString clip = QDir(home.path()).filePath(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(makeDamagedClip(clip));
    auto extractor = std::make_shared<ScriptedExtractor>();
    extractor->outcomes = QList<O>(6, O::hang);
    VideoThumbnailDesktop thumbnails(extractor, std::chrono::milliseconds(1));
    Collected c;
    thumbnails.createThumbnails(6, clip, collectInto(c));
    ASSERT_TRUE(waitDone(c));
    bool turned = false;
    QTimer::singleShot(0, [&] { turned = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return turned; }, kHangMs));
    EXPECT_TRUE(c.paths.isEmpty());
    EXPECT_EQ(c.errors, QStringList { "Thumbnails of " + clip + " given up after 0 s: 6 of 6 not made" });
    EXPECT_EQ(extractor->hanging, 0) << "a frame given up on is still being made";
    // The bound may come before the first frame is asked for; never after a second one.
    EXPECT_LE(extractor->fractions.size(), 1u);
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
