// The trim editor's edits on real FFmpeg over a clip whose frames carry their numbers: which
// source frames survive each keep and erase, the history of temporary files with undo and save,
// and the failure paths (disk space, FFmpeg errors, cancel, an editor that closes mid-run).

#include "app/services/utility/path_utils.h"
#include "app/services/utility/temp_file_holds.h"
#include "app/trim_editor/ffmpeg_media_processor_windows.h"
#include "app/trim_editor/localized.h"
#include "app/trim_editor/media_processor.h"
#include "app/trim_editor/video_editor_notifier.h"
#include "app/trim_editor/video_thumbnail.h"
#include "tests/app/trim_editor/trim_editor_env.h"
#include "tests/support/await_task.h"
#include "tests/support/frame_numbered_clip.h"
#include "tests/support/long_probe_listing.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_home.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>

using vandrel::test_support::awaitTask;

using namespace vandrel::trim_editor;
using namespace vandrel::test_support;
using namespace std::chrono_literals;

namespace {

// What only a hang reaches.
constexpr int kEditorHangMs = 240000;

struct Outcome {
    int cancels = 0;
    int errors = 0;
    int successes = 0;
    QString message;
    QString path;

    int callbacks() const { return cancels + errors + successes; }
};

class TrimNotifierTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_root = new QTemporaryDir;
        s_env = new TrimEditorEnvironment(s_root->path());
        makeFrameNumberedClip(s_root->filePath("numbered.mp4"), 20);
        QFile text(s_root->filePath("notes.mp4"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("These are meeting notes, not a video.\n");
    }
    static void TearDownTestSuite()
    {
        delete s_env;
        delete s_root;
    }
    void SetUp() override { s_env->storage->freeBytes = qint64(1) << 40; }

    static QString fixture(const QString& name) { return s_root->filePath(name); }
    static QString temp(const QString& name)
    {
        return QDir(vandrel::services::PathUtils::getTempDirectory()).filePath(name);
    }

    // Opens the video as the page does: its path, then its thumbnails and length.
    static void open(VideoEditorNotifier& notifier, const QString& path)
    {
        notifier.addVideoFile(path);
        load(notifier, path);
    }
    static void load(VideoEditorNotifier& notifier, const QString& path)
    {
        notifier.loadVideoThumbnails(8, fromMilliseconds(probeDurationMs(path)), path);
    }

    // Runs one trim or erase of [left, right] to its end; a success becomes the current video.
    static Outcome edit(VideoEditorNotifier& notifier, EditorMode mode, Duration left, Duration right)
    {
        notifier.switchMode(mode);
        notifier.setSelectedLeftDuration(left);
        notifier.setSelectedRightDuration(right);
        auto outcome = std::make_shared<Outcome>();
        auto onCancel = [outcome] { ++outcome->cancels; };
        auto onError = [outcome](const QString& message) {
            ++outcome->errors;
            outcome->message = message;
        };
        auto onSuccess = [outcome](const QString& path) {
            ++outcome->successes;
            outcome->path = path;
        };
        if (mode == EditorMode::trim) {
            notifier.trimVideo(onCancel, onError, onSuccess);
        } else {
            notifier.eraseVideo(onCancel, onError, onSuccess);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome->callbacks() > 0; }, kEditorHangMs));
        // Exactly one outcome: once no FFmpeg of this edit runs and what it posted is handled,
        // nothing is left that could report a second.
        EXPECT_TRUE(QTest::qWaitFor([&] { return processesMentioning(temp(QString())).isEmpty(); }, kEditorHangMs));
        QCoreApplication::processEvents();
        EXPECT_EQ(outcome->callbacks(), 1);
        EXPECT_FALSE(notifier.state().isLoading);
        if (outcome->successes == 1) {
            notifier.addVideoFile(outcome->path);
            load(notifier, outcome->path);
        }
        return *outcome;
    }

    // The pieces of source video in the file. Streams are copied, so a piece begins exactly at
    // its cut (a keyframe at a whole second) but its end lands within kSlack frames of its cut,
    // with a frame there missing where B-frames were reordered; such gaps are closed here.
    static constexpr int kSlack = 3;
    static QList<FrameRun> piecesIn(const QString& path)
    {
        const auto frames = readFrameNumbers(path);
        EXPECT_FALSE(frames.contains(-1)) << path.toStdString() << " has pictures that are not whole frames";
        QList<FrameRun> pieces;
        for (const auto& run : runsOf(frames)) {
            if (!pieces.isEmpty() && run.first > pieces.last().last && run.first - pieces.last().last <= kSlack) {
                pieces.last().last = run.last;
            } else {
                pieces.append(run);
            }
        }
        return pieces;
    }
    static void expectPieces(const QString& path, const QList<FrameRun>& cuts)
    {
        const auto pieces = piecesIn(path);
        ASSERT_EQ(pieces.size(), cuts.size()) << path.toStdString();
        for (qsizetype i = 0; i < cuts.size(); ++i) {
            EXPECT_EQ(pieces[i].first, cuts[i].first) << "piece " << i;
            EXPECT_GE(pieces[i].last, cuts[i].last - kSlack) << "piece " << i;
            EXPECT_LE(pieces[i].last, cuts[i].last + kSlack) << "piece " << i;
        }
    }
    // The container agrees with what is in it, to a few frames (audio frames end where they may).
    static void expectDuration(const QString& path, qint64 milliseconds)
    {
        EXPECT_NEAR(probeDurationMs(path), milliseconds, 400) << path.toStdString();
    }

    TempHome home;
    static inline QTemporaryDir* s_root = nullptr;
    static inline TrimEditorEnvironment* s_env = nullptr;
};

TEST_F(TrimNotifierTest, KeepEraseUndoAndSaveLeaveTheRightFrames)
{
    VideoEditorNotifier notifier;
    open(notifier, fixture("numbered.mp4"));

    // Keep 2 s to 14 s of the 20 s clip: source frames 60 to 419.
    auto outcome = edit(notifier, EditorMode::trim, 2s, 14s);
    ASSERT_EQ(outcome.successes, 1) << outcome.message.toStdString();
    EXPECT_EQ(outcome.path, temp("tempFile1.mp4"));
    expectPieces(outcome.path, { { 60, 419 } });
    expectDuration(outcome.path, 12000);

    // Erase from the very start to 3 s: only the rest after 3 s remains, without a piece in front.
    outcome = edit(notifier, EditorMode::erase, 0ms, 3s);
    ASSERT_EQ(outcome.successes, 1) << outcome.message.toStdString();
    EXPECT_EQ(outcome.path, temp("tempFile2.mp4"));
    expectPieces(outcome.path, { { 150, 419 } });
    expectDuration(outcome.path, 9000);
    EXPECT_FALSE(QFile::exists(temp("part1.mp4")));

    // Erase the middle, 2.5 s to 4.9 s: cut there, not at whole seconds.
    outcome = edit(notifier, EditorMode::erase, 2500ms, 4900ms);
    ASSERT_EQ(outcome.successes, 1) << outcome.message.toStdString();
    expectPieces(outcome.path, { { 150, 224 }, { 297, 419 } });
    expectDuration(outcome.path, 6600);

    // Erase the tail, 1 s to the end: only the part before it remains, with no empty piece joined.
    outcome = edit(notifier, EditorMode::erase, 1s, notifier.state().videoDuration);
    ASSERT_EQ(outcome.successes, 1) << outcome.message.toStdString();
    EXPECT_EQ(outcome.path, temp("tempFile4.mp4"));
    expectPieces(outcome.path, { { 150, 179 } });
    expectDuration(outcome.path, 1000);

    // The upload queue empties the temporary folder whole when it has nothing left; an open
    // editor's history survives that.
    vandrel::services::TempFileHolds::removeFolderExceptHeld(vandrel::services::PathUtils::getTempDirectory());
    for (const auto& path : notifier.state().tempFilePaths) {
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    }

    // Two undos: back to the head-erased video; the undone files go.
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.state().canUndo(); }, kEditorHangMs));
    QString current;
    notifier.undoVideo([&](const QString& path) { current = path; });
    load(notifier, current);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.state().canUndo(); }, kEditorHangMs));
    notifier.undoVideo([&](const QString& path) { current = path; });
    EXPECT_EQ(current, temp("tempFile2.mp4"));
    EXPECT_EQ(notifier.state().tempFilePaths, QStringList({ temp("tempFile1.mp4"), temp("tempFile2.mp4") }));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !QFile::exists(temp("tempFile3.mp4")) && !QFile::exists(temp("tempFile4.mp4")); }, kEditorHangMs));

    // Save moves the newest edit into the result folder; the rest of the history goes with the list.
    const auto saved = notifier.saveResultFilePath(notifier.getResultFilePath());
    ASSERT_TRUE(saved);
    notifier.deleteTempFiles();
    EXPECT_EQ(QFileInfo(*saved).absolutePath(), QDir(home.documents()).filePath("VandrelCapture/result"));
    expectPieces(*saved, { { 150, 419 } });
    EXPECT_FALSE(QFile::exists(temp("tempFile2.mp4")));
    EXPECT_FALSE(QFile::exists(temp("tempFile1.mp4")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(temp("video_list.txt")); }, kEditorHangMs));
    EXPECT_TRUE(QFile::exists(fixture("numbered.mp4")));
}

TEST_F(TrimNotifierTest, AfterAnUndoTheNextEditWritesTheFreedNameAfresh)
{
    VideoEditorNotifier notifier;
    open(notifier, fixture("numbered.mp4"));
    ASSERT_EQ(edit(notifier, EditorMode::trim, 0s, 10s).successes, 1);
    ASSERT_EQ(edit(notifier, EditorMode::trim, 1s, 8s).successes, 1);
    notifier.undoVideo([](const QString&) {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(temp("tempFile2.mp4")); }, kEditorHangMs));

    // A stale file of that name must never pass for a new result: another editor whose run of
    // the same name fails leaves no tempFile2 behind.
    QFile::copy(fixture("numbered.mp4"), temp("tempFile2.mp4"));
    VideoEditorNotifier broken;
    broken.addVideoFile(fixture("notes.mp4"));
    QFile::copy(fixture("notes.mp4"), temp("broken.mp4"));
    broken.addVideoFile(temp("broken.mp4"));
    broken.setSelectedRightDuration(5s);
    Outcome failed;
    broken.trimVideo([&] { ++failed.cancels; },
        [&](const QString& message) {
            ++failed.errors;
            failed.message = message;
        },
        [&](const QString&) { ++failed.successes; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.callbacks() > 0; }, kEditorHangMs));
    EXPECT_EQ(failed.errors, 1);
    EXPECT_EQ(failed.message, QStringLiteral("Error Code: 701, Description: FFmpeg Error."));
    EXPECT_FALSE(broken.state().isLoading);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(temp("tempFile2.mp4")); }, kEditorHangMs));

    const auto outcome = edit(notifier, EditorMode::trim, 0s, 5s);
    ASSERT_EQ(outcome.successes, 1);
    EXPECT_EQ(outcome.path, temp("tempFile2.mp4"));
    expectPieces(outcome.path, { { 0, 149 } });
}

TEST_F(TrimNotifierTest, UndoWaitsWhileAnEditRuns)
{
    VideoEditorNotifier notifier;
    open(notifier, fixture("numbered.mp4"));
    ASSERT_EQ(edit(notifier, EditorMode::trim, 0s, 16s).successes, 1);

    // The running edit reads tempFile1: an undo now must neither drop nor delete it.
    notifier.setSelectedLeftDuration(2s);
    notifier.setSelectedRightDuration(14s);
    Outcome outcome;
    notifier.trimVideo([&] { ++outcome.cancels; }, [&](const QString&) { ++outcome.errors; },
        [&](const QString& path) {
            ++outcome.successes;
            outcome.path = path;
        });
    bool called = false;
    // Still checking the disk space, then running.
    notifier.undoVideo([&](const QString&) { called = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.state().isLoading; }, kEditorHangMs));
    EXPECT_FALSE(notifier.state().canUndo());
    notifier.undoVideo([&](const QString&) { called = true; });
    EXPECT_FALSE(called);
    EXPECT_EQ(notifier.state().tempFilePaths, QStringList { temp("tempFile1.mp4") });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.callbacks() > 0; }, kEditorHangMs));
    ASSERT_EQ(outcome.successes, 1);
    expectPieces(outcome.path, { { 60, 419 } });
}

TEST_F(TrimNotifierTest, DiskCheckNeedsTwoCopiesAndHundredMiBToSpare)
{
    const QString input = fixture("numbered.mp4");
    const double sizeMiB = double(QFileInfo(input).size()) / 1048576.0;
    const auto bytes = [](double mib) { return qint64(std::ceil(mib * 1048576.0)); };
    const struct {
        const char* name;
        qint64 freeBytes;
        bool enough;
    } cases[] = {
        { "exactly the limit", bytes(2 * sizeMiB + 100), false },
        { "one MiB more", bytes(2 * sizeMiB + 101), true },
        { "an unknown volume reads as full", 0, false },
    };
    VideoEditorNotifier notifier;
    for (const auto& c : cases) {
        s_env->storage->freeBytes = c.freeBytes;
        EXPECT_EQ(awaitTask(notifier.checkDiskSpaceIsEnough(input), "checkDiskSpaceIsEnough"), c.enough) << c.name;
    }

    // Not enough: error 700 in the editor's language, and nothing runs.
    s_env->storage->freeBytes = 0;
    open(notifier, input);
    const auto outcome = edit(notifier, EditorMode::erase, 2s, 5s);
    EXPECT_EQ(outcome.errors, 1);
    EXPECT_EQ(outcome.message,
        QStringLiteral("Error Code: 700, Description: Insufficient storage space, please free up some storage."));
    EXPECT_FALSE(QFile::exists(temp("part1.mp4")));
    EXPECT_FALSE(QFile::exists(temp("video_list.txt")));
    EXPECT_FALSE(QFile::exists(temp("tempFile1.mp4")));
}

// Erasing the whole video keeps nothing: the edit fails as FFmpeg's does, writes no video and
// leaves the history as it was.
TEST_F(TrimNotifierTest, ErasingEverythingFails)
{
    VideoEditorNotifier notifier;
    const auto input = fixture("numbered.mp4");
    open(notifier, input);
    const auto outcome = edit(notifier, EditorMode::erase, 0s, fromMilliseconds(probeDurationMs(input)));
    EXPECT_EQ(outcome.errors, 1);
    EXPECT_EQ(outcome.message, QStringLiteral("Error Code: 701, Description: FFmpeg Error."));
    EXPECT_TRUE(notifier.state().tempFilePaths.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(temp("tempFile1.mp4")); }, kEditorHangMs));
}

TEST_F(TrimNotifierTest, CancelledRunsReportNoResultAndLeaveNoFile)
{
    VideoEditorNotifier notifier;
    open(notifier, fixture("numbered.mp4"));
    // A cancel while nothing runs counts against the next run that ends.
    notifier.ffmpegCancel();
    const auto outcome = edit(notifier, EditorMode::trim, 1s, 9s);
    EXPECT_EQ(outcome.cancels, 1);
    EXPECT_TRUE(notifier.state().tempFilePaths.isEmpty());
    EXPECT_FALSE(notifier.state().ffmpegStatistics);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(temp("tempFile1.mp4")); }, kEditorHangMs));
    // The flag is used up: the next run succeeds.
    EXPECT_EQ(edit(notifier, EditorMode::trim, 1s, 9s).successes, 1);
}

// Hands the notifier a 40-minute recording's packet list as ffprobe writes it, and notes how often
// the event loop had turned when the list was handed over and when the edit's FFmpeg run started.
class LongListingProcessor : public FFmpegMediaProcessorWindows {
public:
    using FFmpegMediaProcessorWindows::FFmpegMediaProcessorWindows;

    QCoro::Task<QByteArray> probe(QStringList) override
    {
        turnsAtListing = turns;
        co_return longProbeListing();
    }
    QCoro::Task<RunId> executeAsync(
        QStringList arguments, Completion onComplete, StatisticsCallback statistics) override
    {
        turnsAtRun = turns;
        return FFmpegMediaProcessorWindows::executeAsync(
            std::move(arguments), std::move(onComplete), std::move(statistics));
    }

    int turns = 0;
    std::optional<int> turnsAtListing;
    std::optional<int> turnsAtRun;
};

// Building a long video's command is no freeze: the window goes on, and its Cancel, pressed while
// the command is built, ends the edit as cancelled.
TEST_F(TrimNotifierTest, ALongVideosEditIsPreparedWhileTheWindowTurnsAndCancels)
{
    auto processor = std::make_shared<LongListingProcessor>(locationUnder(s_root->path()));
    MediaProcessor::setInstance(processor);
    // The suite's other tests run on the plain processor, whatever this one ends with.
    const std::shared_ptr<void> restore(nullptr, [](void*) {
        MediaProcessor::setInstance(std::make_shared<FFmpegMediaProcessorWindows>(locationUnder(s_root->path())));
    });
    VideoEditorNotifier notifier;
    open(notifier, fixture("numbered.mp4"));
    bool cancelledWhilePrepared = false;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++processor->turns;
        if (processor->turnsAtListing && !processor->turnsAtRun && !cancelledWhilePrepared) {
            notifier.ffmpegCancel();
            cancelledWhilePrepared = true;
        }
    });
    ticker.start(0);
    const auto outcome = edit(notifier, EditorMode::erase, 2500ms, 4900ms);
    ticker.stop();

    ASSERT_TRUE(processor->turnsAtListing && processor->turnsAtRun);
    EXPECT_GT(*processor->turnsAtRun, *processor->turnsAtListing);
    EXPECT_TRUE(cancelledWhilePrepared);
    EXPECT_EQ(outcome.cancels, 1);
    EXPECT_TRUE(notifier.state().tempFilePaths.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(temp("tempFile1.mp4")); }, kEditorHangMs));
}

TEST_F(TrimNotifierTest, AnEditorThatClosesStopsItsRunAndDeletesWhatItWrote)
{
    const QString input = fixture("numbered.mp4");
    auto* notifier = new VideoEditorNotifier;
    open(*notifier, input);
    notifier->setSelectedRightDuration(10s);
    notifier->eraseVideo([] { ADD_FAILURE() << "cancel after close"; }, [](const QString&) { ADD_FAILURE(); },
        [](const QString&) { ADD_FAILURE() << "success after close"; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier->state().isLoading; }, kEditorHangMs));
    delete notifier;

    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return processesMentioning(temp("tempFile1.mp4")).isEmpty() && !QFile::exists(temp("tempFile1.mp4"))
                && !QFile::exists(temp("video_list.txt"));
        },
        kEditorHangMs));
    // The clean-up's removals queued behind it have run too.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFile::exists(input));
}

TEST_F(TrimNotifierTest, AClosedEditorsCleanUpLeavesTheNextEditorsFilesAlone)
{
    // Both editors write video_list.txt and tempFile1.mp4; the first one's
    // deletions run after it has gone, while the second one's erase is under way.
    for (int i = 0; i < 3; ++i) {
        auto first = std::make_unique<VideoEditorNotifier>();
        open(*first, fixture("numbered.mp4"));
        ASSERT_EQ(edit(*first, EditorMode::erase, 5s, 15s).successes, 1);
        first.reset();
        VideoEditorNotifier second;
        open(second, fixture("numbered.mp4"));
        const auto outcome = edit(second, EditorMode::erase, 5s, 15s);
        ASSERT_EQ(outcome.successes, 1) << outcome.message.toStdString();
        expectPieces(outcome.path, { { 0, 149 }, { 450, 599 } });
    }
}

TEST_F(TrimNotifierTest, SaveThatCannotMoveKeepsTheEdit)
{
    VideoEditorNotifier notifier;
    open(notifier, fixture("numbered.mp4"));
    ASSERT_EQ(edit(notifier, EditorMode::trim, 0s, 5s).successes, 1);
    // A file where the result folder should be.
    QFile blocker(QDir(home.documents()).filePath("VandrelCapture/result"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(notifier.saveResultFilePath(notifier.getResultFilePath()));
    EXPECT_TRUE(QFile::exists(temp("tempFile1.mp4")));
    EXPECT_EQ(notifier.state().tempFilePaths, QStringList { temp("tempFile1.mp4") });
    // The input video is never moved, whatever the caller passes.
    EXPECT_FALSE(notifier.saveResultFilePath(fixture("numbered.mp4")));
}

// Pictures as the test hands them out: the path and position as bytes, after a delay per path;
// a position listed as failing gives none.
class ScriptedThumbnails : public VideoThumbnail {
public:
    QHash<QString, std::chrono::milliseconds> delays;
    QSet<int> failing;
    // Pictures asked for and not yet handed out.
    int running = 0;

    QCoro::Task<std::optional<QByteArray>> thumbnailData(
        QString path, double position, vandrel::platform::CancelTokenPtr) override
    {
        ++running;
        co_await QCoro::sleepFor(delays.value(path, 1ms));
        --running;
        const int index = int(std::lround(position * 8));
        if (failing.contains(index)) {
            co_return std::nullopt;
        }
        co_return (path + QLatin1Char('#') + QString::number(index)).toUtf8();
    }
};

TEST_F(TrimNotifierTest, ThumbnailsFillInOrderAndAnOlderExtractionIsDropped)
{
    auto thumbnails = std::make_shared<ScriptedThumbnails>();
    VideoThumbnail::setInstance(thumbnails);
    VideoEditorNotifier notifier;
    notifier.addVideoFile(QStringLiteral("/a.mp4"));

    // A failing first frame is skipped and a failing later one repeats its neighbour; the
    // extraction still finishes, so undo is possible with seven pictures.
    thumbnails->failing = { 0, 5 };
    notifier.loadVideoThumbnails(8, 10s, QStringLiteral("/a.mp4"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.state().thumbnailsFinished; }, kEditorHangMs));
    const auto& pictures = notifier.state().byteList;
    ASSERT_EQ(pictures.size(), 7);
    EXPECT_EQ(pictures.first(), QByteArray("/a.mp4#1"));
    EXPECT_EQ(pictures.at(3), QByteArray("/a.mp4#4"));
    EXPECT_EQ(pictures.at(4), QByteArray("/a.mp4#4"));
    notifier.addVideoFile(QStringLiteral("/b.mp4"));
    EXPECT_TRUE(notifier.state().canUndo());

    // A slow extraction of /b.mp4 overtaken by /c.mp4 (an undo, then an edit of the same count).
    thumbnails->failing.clear();
    thumbnails->delays.insert(QStringLiteral("/b.mp4"), 60ms);
    notifier.loadVideoThumbnails(8, 10s, QStringLiteral("/b.mp4"));
    EXPECT_TRUE(notifier.state().byteList.isEmpty());
    EXPECT_FALSE(notifier.state().canUndo());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notifier.state().byteList.isEmpty(); }, kEditorHangMs));
    notifier.loadVideoThumbnails(8, 10s, QStringLiteral("/c.mp4"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.state().thumbnailsFinished; }, kEditorHangMs));
    // Every picture of the overtaken extraction has come back, and none of them was kept.
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumbnails->running == 0; }, kEditorHangMs));
    ASSERT_EQ(notifier.state().byteList.size(), 8);
    for (const auto& picture : notifier.state().byteList) {
        EXPECT_TRUE(picture.startsWith("/c.mp4#")) << picture.toStdString();
    }
    s_env->useRealThumbnails();
}

} // namespace
