#include "app/timeline_editor/ffmpeg_media_processor_windows.h"
#include "app/timeline_editor/video_entity.h"
#include "tests/app/timeline_editor/editor_test_env.h"
#include "tests/support/await_task.h"
#include "tests/support/frame_numbered_clip.h"
#include "tests/support/long_probe_listing.h"
#include "tests/support/temp_home.h"

#include <QCoroTask>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using vandrel::test_support::awaitTask;

using namespace vandrel;
using namespace vandrel::timeline_editor;
using namespace vandrel::test_support;
using namespace std::chrono_literals;

namespace {

// Stands in for FFmpeg where a test needs an outcome real FFmpeg does not give on demand.
void installFakeFFmpeg(const services::FFmpegLocation& location, const QByteArray& body)
{
    QDir().mkpath(location.binFolder());
    for (const auto& path : { location.ffmpegPath(), location.ffprobePath() }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/bash\n" + body + "\n");
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

MediaResult await(QCoro::Task<MediaResult> task)
{
    return awaitTask(std::move(task), "task");
}

// Stream copy cuts at packets, not frames, so the runs that survive are compared boundary by
// boundary with the ones asked for: same number of runs, each end within one keyframe interval
// (30 frames). Returns how far each boundary landed, in frames (positive: more kept than asked).
QList<int> boundaryMisses(const QString& path, const QList<FrameRun>& requested)
{
    const auto actual = runsOf(readFrameNumbers(path));
    EXPECT_EQ(actual.size(), requested.size()) << "runs of " << path.toStdString();
    QList<int> misses;
    for (qsizetype i = 0; i < std::min(actual.size(), requested.size()); ++i) {
        misses << requested[i].first - actual[i].first << actual[i].last - requested[i].last;
    }
    for (const int miss : misses) {
        EXPECT_LE(std::abs(miss), 30) << path.toStdString();
    }
    return misses;
}

QString describe(const QList<int>& misses)
{
    QStringList texts;
    for (const int miss : misses) {
        texts << QString::number(miss);
    }
    return texts.join(QStringLiteral(" "));
}

} // namespace

TEST(TimelineMediaCommands, ArgumentListsAndSeconds)
{
    const auto input = QStringLiteral("/videos/in.mp4");
    EXPECT_EQ(FFmpegMediaProcessorWindows::thumbnailArguments(256, input, 5),
        (QStringList { "-y", "-ss", "5.0", "-i", input, "-vframes", "1", "-an", "-vf", "scale='min(256,iw)':-1" }));

    const std::pair<double, const char*> seconds[] = { { 0, "0.0" }, { 5, "5.0" }, { 0.1, "0.1" }, { 12.345, "12.345" },
        { 599.999, "599.999" }, { 70.7, "70.7" } };
    for (const auto& [value, text] : seconds) {
        EXPECT_EQ(FFmpegMediaProcessorWindows::formatSeconds(value), QString::fromLatin1(text));
    }
}

// Which ranges each cut keeps, in one run: a keep-tail cut from its time on, a keep-head cut up to
// it, a middle delete both, and a relative path made absolute so that it cannot pass for an option.
TEST(TimelineMediaCommands, EachCutIsOneRunOfItsKeptRanges)
{
    // No probe: the times as asked.
    const auto arguments = [](const services::KeptRangesCommand& command) {
        return command.arguments().join(' ').section(QStringLiteral(" -map"), 0, 0);
    };
    const auto input = QDir::current().absoluteFilePath("-x.mp4");
    EXPECT_EQ(
        arguments(FFmpegMediaProcessorWindows::edgeCutCommand(true, "-x.mp4", 5, {})), "-y -ss 5.000000 -i " + input);
    EXPECT_EQ(arguments(FFmpegMediaProcessorWindows::edgeCutCommand(false, "-x.mp4", 12.345, {})),
        "-y -ss 0.000000 -t 12.345000 -i " + input);
    EXPECT_EQ(arguments(FFmpegMediaProcessorWindows::middleCutCommand("-x.mp4", 6, 3, {})),
        "-y -ss 0.000000 -t 3.000000 -i " + input + " -ss 6.000000 -i " + input + " -i " + input
            + " -filter_complex [0:v:0][1:v:0]concat=n=2:v=1:a=0[v]");
}

class TimelineMediaProcessor : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_root = new QTemporaryDir;
        s_processor = new FFmpegMediaProcessorWindows(editorFFmpegLocation(s_root->path()));
        s_clip = s_root->filePath("numbered.mp4");
        makeFrameNumberedClip(s_clip, 10.0);
    }
    static void TearDownTestSuite()
    {
        delete s_processor;
        delete s_root;
    }
    void SetUp() override
    {
        // The application's temporary folder then lies below a name the concat list must quote.
        const auto home = m_home.path() + QStringLiteral("/it's a home");
        QDir().mkpath(home + QStringLiteral("/Documents"));
        qputenv("HOME", QFile::encodeName(home));
        m_homePath = home;
    }

    QStringList leftovers() const { return filesInTempFolder(m_homePath); }

    static QTemporaryDir* s_root;
    static FFmpegMediaProcessorWindows* s_processor;
    static QString s_clip;
    TempHome m_home;
    QString m_homePath;
};

QTemporaryDir* TimelineMediaProcessor::s_root = nullptr;
FFmpegMediaProcessorWindows* TimelineMediaProcessor::s_processor = nullptr;
QString TimelineMediaProcessor::s_clip;

// The whole editing road on real FFmpeg, checked by the source frames that survive; how far each
// boundary lands from the request is printed for the record.
TEST_F(TimelineMediaProcessor, EditsKeepTheExpectedRunsOfSourceFrames)
{
    auto& processor = *s_processor;
    int lastFrame = -1;
    const auto progress = [&](int frame) { lastFrame = frame; };

    // Split at 3 s and 6 s and delete the middle clip.
    auto step = VideoEntity(s_clip).split(3s).split(6s);
    ASSERT_EQ(step.selectIndex(), 1);
    const auto middle = await(processor.middleCut(progress, s_clip, 6.0, 3.0));
    ASSERT_TRUE(middle.succeeded()) << toString(*middle.error).toStdString();
    EXPECT_GT(lastFrame, 0);
    step = step.deleteClip(10s, 1, middle.path);
    const auto middleMisses = boundaryMisses(middle.path, { { 0, 89 }, { 180, 299 } });
    EXPECT_EQ(step.splitPoints(), QList<Duration> { 3s });

    // Undo goes back to the input, redo returns to the cut.
    step = *step.undo();
    EXPECT_EQ(step.file(), s_clip);
    step = *step.redo();
    EXPECT_EQ(step.file(), middle.path);

    // Delete the first clip (up to 1 s) and then the last one (from 4 s of what is left).
    step = step.split(1s).split(5s).withSelection(0);
    ASSERT_EQ(step.splitPoints(), (QList<Duration> { 1s, 3s, 5s }));
    const auto head = await(processor.edgeCut(true, progress, step.file(), 1.0));
    ASSERT_TRUE(head.succeeded());
    step = step.deleteClip(7s, 0, head.path);
    ASSERT_EQ(step.splitPoints(), (QList<Duration> { 2s, 4s }));
    const auto headMisses = boundaryMisses(head.path, { { 30, 89 }, { 180, 299 } });
    const auto tail = await(processor.edgeCut(false, progress, step.file(), 4.0));
    ASSERT_TRUE(tail.succeeded());
    step = step.withSelection(2).deleteClip(6s, 2, tail.path);
    EXPECT_EQ(step.splitPoints(), QList<Duration> { 2s });

    const auto frames = readFrameNumbers(tail.path);
    const auto tailMisses = boundaryMisses(tail.path, { { 30, 89 }, { 180, 239 } });
    // Nothing of the deleted middle comes back.
    for (const int frame : frames) {
        EXPECT_TRUE(frame < 120 || frame >= 180) << frame;
    }
    // The container's length agrees with the pictures it holds.
    EXPECT_NEAR(probeDurationMs(tail.path), frames.size() * 1000 / 30, 150);
    std::cout << "boundary misses in frames (start, end per run): middle delete "
              << describe(middleMisses).toStdString() << "; first clip deleted " << describe(headMisses).toStdString()
              << "; last clip deleted " << describe(tailMisses).toStdString() << "; saved " << frames.size()
              << " frames, " << probeDurationMs(tail.path) << " ms for 120 frames asked\n";

    // Save keeps the result and drops the intermediate outputs; the input stays.
    step.dispose(false);
    EXPECT_TRUE(QFile::exists(tail.path));
    EXPECT_FALSE(QFile::exists(middle.path));
    EXPECT_FALSE(QFile::exists(head.path));
    EXPECT_TRUE(QFile::exists(s_clip));
    // No concat list is left behind.
    EXPECT_EQ(leftovers(), QStringList { QFileInfo(tail.path).fileName() });
}

// Cuts off the keyframes; how far they land from the requested frame is printed for the record.
TEST_F(TimelineMediaProcessor, CutsOffKeyframesLandWithinOneKeyframeInterval)
{
    auto& processor = *s_processor;
    const auto tail = await(processor.edgeCut(true, {}, s_clip, 3.5));
    ASSERT_TRUE(tail.succeeded());
    const auto tailFrames = readFrameNumbers(tail.path);
    ASSERT_FALSE(tailFrames.isEmpty());
    const int tailMiss = 105 - tailFrames.first();
    EXPECT_GE(tailMiss, 0);
    EXPECT_LT(tailMiss, 30);
    EXPECT_EQ(tailFrames.last(), 299);

    const auto head = await(processor.edgeCut(false, {}, s_clip, 3.5));
    ASSERT_TRUE(head.succeeded());
    const auto headFrames = readFrameNumbers(head.path);
    ASSERT_FALSE(headFrames.isEmpty());
    EXPECT_EQ(headFrames.first(), 0);
    const int headMiss = headFrames.last() - 104;
    EXPECT_LE(std::abs(headMiss), 30);
    RecordProperty("keep_tail_frames_early", tailMiss);
    RecordProperty("keep_head_frames_late", headMiss);
    std::cout << "keep-tail cut at frame 105 starts at frame " << tailFrames.first() << " (" << tailMiss
              << " early); keep-head cut at frame 104 ends at frame " << headFrames.last() << " (" << headMiss
              << " late)\n";
}

TEST_F(TimelineMediaProcessor, CancelStopsTheRunningOperationOnly)
{
    auto& processor = *s_processor;
    // A cancel with nothing running must not fail what comes next.
    processor.cancel();
    const auto afterIdleCancel = await(processor.extractThumbnail(256, s_clip, 5.0));
    ASSERT_TRUE(afterIdleCancel.succeeded());
    QFile::remove(afterIdleCancel.path);

    // Cancelled while a middle delete runs: nothing left behind.
    auto running = processor.middleCut({}, s_clip, 6.0, 3.0);
    processor.cancel();
    const auto cancelled = await(std::move(running));
    ASSERT_FALSE(cancelled.succeeded());
    EXPECT_EQ(*cancelled.error, VideoEditorError::userCanceled);
    EXPECT_EQ(processor.activeOperations(), 0);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();

    // One cancel reaches every running operation, thumbnails included.
    auto cut = processor.edgeCut(true, {}, s_clip, 2.0);
    auto thumbnail = processor.extractThumbnail(256, s_clip, 1.0);
    processor.cancel();
    EXPECT_EQ(*await(std::move(cut)).error, VideoEditorError::userCanceled);
    EXPECT_EQ(*await(std::move(thumbnail)).error, VideoEditorError::userCanceled);
    EXPECT_TRUE(leftovers().isEmpty());

    const auto next = await(processor.edgeCut(true, {}, s_clip, 2.0));
    EXPECT_TRUE(next.succeeded());
}

TEST_F(TimelineMediaProcessor, ThumbnailIsAtMostTheGivenWidth)
{
    QTemporaryDir dir;
    const auto wide = dir.filePath("wide.mp4");
    makeFrameNumberedClip(wide, 1.0, QSize(640, 360));
    const auto small = await(s_processor->extractThumbnail(256, wide, 0.0));
    ASSERT_TRUE(small.succeeded());
    EXPECT_TRUE(small.path.endsWith(".jpg"));
    const auto narrow = dir.filePath("narrow.mp4");
    makeFrameNumberedClip(narrow, 1.0, QSize(160, 120));
    const auto kept = await(s_processor->extractThumbnail(256, narrow, 0.0));
    ASSERT_TRUE(kept.succeeded());
    EXPECT_EQ(QImage(small.path).size(), QSize(256, 144));
    EXPECT_EQ(QImage(kept.path).size(), QSize(160, 120));
}

// Outcomes real FFmpeg does not produce on demand, from a stand-in program.
TEST(TimelineMediaFailures, EveryOutcomeMapsToItsError)
{
    struct Case {
        const char* name;
        QByteArray script;
        std::optional<VideoEditorError> cut;
        std::optional<VideoEditorError> middle;
        std::optional<VideoEditorError> thumbnail;
    };
    const QByteArray writeOutput = R"(touch "${@: -1}")";
    const Case cases[] = {
        { "exit 0 with output", writeOutput + "; exit 0", std::nullopt, std::nullopt, std::nullopt },
        { "exit 0 without output", "exit 0", VideoEditorError::cutVideo, VideoEditorError::mergeVideo,
            VideoEditorError::extractThumbnail },
        { "exit 1", writeOutput + "; exit 1", VideoEditorError::cutVideo, VideoEditorError::mergeVideo,
            VideoEditorError::extractThumbnail },
        { "crash", writeOutput + "; kill -SEGV $$", VideoEditorError::cutVideo, VideoEditorError::mergeVideo,
            VideoEditorError::extractThumbnail },
        { "exit 255", writeOutput + "; exit 255", VideoEditorError::userCanceled, VideoEditorError::userCanceled,
            VideoEditorError::userCanceled },
        // Without the packets every cut still runs, at the times asked.
        { "ffprobe fails", R"([[ "$0" == *ffprobe* ]] && exit 1; )" + writeOutput, std::nullopt, std::nullopt,
            std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        QTemporaryDir root;
        const auto location = editorFFmpegLocation(root.path());
        installFakeFFmpeg(location, c.script);
        FFmpegMediaProcessorWindows processor(location);
        const auto cut = await(processor.edgeCut(true, {}, "in.mp4", 1.0));
        EXPECT_EQ(cut.error, c.cut);
        const auto middle = await(processor.middleCut({}, "in.mp4", 2.0, 1.0));
        EXPECT_EQ(middle.error, c.middle);
        const auto thumbnail = await(processor.extractThumbnail(256, "in.mp4", 1.0));
        EXPECT_EQ(thumbnail.error, c.thumbnail);
        // Whatever failed left nothing behind.
        QStringList expected;
        for (const auto* result : { &cut, &middle, &thumbnail }) {
            if (result->succeeded()) {
                expected << QFileInfo(result->path).fileName();
            }
        }
        auto left = filesInTempFolder(home.path());
        left.sort();
        expected.sort();
        EXPECT_EQ(left, expected);
    }
}

// Without the probe's packets nothing tells whether the video has sound: a middle delete of one
// that has none still runs, on the real FFmpeg, at the times asked.
TEST(TimelineMediaFailures, AFailedProbeStillDeletesFromAVideoWithoutSound)
{
    TempHome home;
    QTemporaryDir root;
    const auto clip = root.filePath("numbered.mp4");
    const auto silent = root.filePath("silent.mp4");
    makeFrameNumberedClip(clip, 4.0);
    QProcess strip;
    strip.start("ffmpeg", { "-v", "error", "-i", clip, "-map", "0:v", "-c", "copy", silent });
    ASSERT_TRUE(strip.waitForFinished(120000) && strip.exitCode() == 0);
    const auto location = editorFFmpegLocation(root.filePath("editor"));
    installFakeFFmpeg(location,
        R"([[ "$0" == *ffprobe* ]] && exit 1; exec ")" + QStandardPaths::findExecutable("ffmpeg").toUtf8()
            + R"(" "$@")");
    FFmpegMediaProcessorWindows processor(location);
    const auto middle = await(processor.middleCut({}, silent, 3.0, 1.0));
    ASSERT_TRUE(middle.succeeded()) << toString(*middle.error).toStdString();
    EXPECT_EQ(runsOf(readFrameNumbers(middle.path)), (QList<FrameRun> { { 0, 29 }, { 90, 119 } }));
}

// A long video's cut is prepared while the window goes on; a cancel meanwhile ends it as cancelled
// before FFmpeg starts, and leaves nothing behind.
TEST(TimelineMediaFailures, ACancelWhileALongVideosCutIsPreparedEndsIt)
{
    TempHome home;
    QTemporaryDir root;
    const auto location = editorFFmpegLocation(root.path());
    const auto listing = root.filePath("listing.txt");
    const auto listed = root.filePath("listed");
    const auto ran = root.filePath("ran");
    QFile file(listing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(longProbeListing());
    file.close();
    installFakeFFmpeg(location,
        "if [[ \"$0\" == *ffprobe* ]]; then cat '" + listing.toUtf8() + "'; touch '" + listed.toUtf8()
            + "'; exit 0; fi; touch '" + ran.toUtf8() + "' \"${@: -1}\"");
    FFmpegMediaProcessorWindows processor(location);
    bool cancelled = false;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (!cancelled && QFile::exists(listed)) {
            processor.cancel();
            cancelled = true;
        }
    });
    ticker.start(0);
    const auto middle = await(processor.middleCut({}, "in.mp4", 1800.0, 1200.0));
    EXPECT_TRUE(cancelled);
    ASSERT_FALSE(middle.succeeded());
    EXPECT_EQ(*middle.error, VideoEditorError::userCanceled);
    EXPECT_FALSE(QFile::exists(ran));
    EXPECT_EQ(processor.activeOperations(), 0);
    EXPECT_TRUE(filesInTempFolder(home.path()).isEmpty());
}

TEST(TimelineMediaFailures, WithoutFFmpegEveryCommandFailsAsSetUp)
{
    TempHome home;
    QTemporaryDir root;
    auto location = editorFFmpegLocation(root.path());
    location.archivePath = root.filePath("missing.zip");
    FFmpegMediaProcessorWindows processor(location);
    EXPECT_EQ(await(processor.edgeCut(false, {}, "in.mp4", 1.0)).error, VideoEditorError::ffmpeg);
    EXPECT_EQ(await(processor.middleCut({}, "in.mp4", 2.0, 1.0)).error, VideoEditorError::ffmpeg);
    EXPECT_EQ(await(processor.extractThumbnail(256, "in.mp4", 1.0)).error, VideoEditorError::ffmpeg);
}
