/*
 * Tests VideoEditorPageState through its injected dependencies: a fake media processor records cut
 * commands, FakeDialogs records messages and progress and answers from a script, the player
 * factory makes fake players, and the close callback captures the result. The fixture writes a 1
 * KiB input, and open() builds and starts the state, then waits until the player is ready and the
 * free-space query has been asked. Tests cut the timeline by moving the position notifier and
 * calling split, then drive delete, cancel, save, undo and lifecycle changes. They check recorded
 * calls, dialogs, split points and which files survive once the state is destroyed.
 */
#include "app/timeline_editor/video_editor_dialogs.h"
#include "app/timeline_editor/video_editor_page_state.h"
#include "tests/app/timeline_editor/fake_editor_player.h"
#include "tests/app/timeline_editor/fake_media_processor.h"
#include "tests/support/await_task.h"
#include "tests/support/temp_home.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using vandrel::test_support::awaitTask;

using namespace vandrel;
using namespace vandrel::timeline_editor;
using namespace std::chrono_literals;

namespace {

// What only a hang reaches.
constexpr int kEditorHangMs = 60000;

// Disk figures in these tests are whole mebibytes, matching the thresholds the disk-space rule is
// checked against.
constexpr qint64 kMiB = 1024 * 1024;

// Records what the page shows and answers its questions from a script (true when none is left).
class FakeDialogs : public VideoEditorDialogs {
public:
    // One entry per showMessage call; hadCancel is true only when a cancel title was passed, which
    // is how a confirmation is told apart from a plain notice.
    struct Message {
        std::optional<QString> title;
        QString message;
        bool hadCancel;
    };

    // The third argument is ignored; answers is consumed front first, so a test scripts replies in
    // the order the page asks.
    QCoro::Task<bool> showMessage(
        std::optional<QString> title, QString message, QString, std::optional<QString> cancelTitle) override
    {
        messages.append({ title, message, cancelTitle.has_value() });
        co_return answers.isEmpty() ? true : answers.takeFirst();
    }
    // The callback is kept so a test can press cancel by calling it; processingCount lets a test
    // check that a delete opens exactly one progress dialog.
    void showProcessing(std::function<void()> onCancel) override
    {
        processingShown = true;
        ++processingCount;
        cancelProcessing = std::move(onCancel);
    }
    // Every progress report is appended, so a test sees the whole sequence, not just the last
    // value.
    void setProcessedFrames(int frames) override { this->frames << frames; }
    // Only the flag is cleared; the stored cancel callback stays.
    void dismissProcessing() override { processingShown = false; }
    bool isProcessingShown() const override { return processingShown; }

    QList<Message> messages;
    QList<bool> answers;
    bool processingShown = false;
    int processingCount = 0;
    QList<int> frames;
    std::function<void()> cancelProcessing;
};

} // namespace

// Worked rule for a 50 MiB file: 2 × 50 + 100 = 200 MiB, and exactly 200 MiB fails while one more
// byte passes, so the comparison is strict.
TEST(PageDiskSpace, NeedsMoreThanTwiceTheFileAndAHundredMiB)
{
    EXPECT_FALSE(VideoEditorPageState::isDiskSpaceEnough(50 * kMiB, 200 * kMiB));
    EXPECT_TRUE(VideoEditorPageState::isDiskSpaceEnough(50 * kMiB, 200 * kMiB + 1));
    // An empty file still needs more than the 100 MiB floor.
    EXPECT_FALSE(VideoEditorPageState::isDiskSpaceEnough(0, 100 * kMiB));
    // A failed query reports 0 bytes: a full volume.
    EXPECT_FALSE(VideoEditorPageState::isDiskSpaceEnough(1, 0));
}

class PageStateTest : public testing::Test {
protected:
    // The input must exist on disk; later tests check it survives every cancel, save and failure.
    PageStateTest()
    {
        m_input = m_dir.filePath("input.mp4");
        QFile file(m_input);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(1024, 'x'));
    }

    // Resetting here, not by member order, lets the wait run while the processor and temporary
    // directory still exist, so the fake's last commands finish before they are torn down.
    ~PageStateTest() override
    {
        m_state.reset();
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_processor.pending() == 0; }, kEditorHangMs));
    }

    // May run twice in one test; the new state replaces the old one, and tests reset m_closed
    // themselves before reopening.
    void open()
    {
        VideoEditorPageState::Dependencies deps;
        deps.processor = &m_processor;
        deps.dialogs = &m_dialogs;
        deps.makePlayer = [this](const QString& file) {
            // The input reports 10 s and any other file 7 s, so a 7 s duration marks the player as
            // showing a cut output.
            auto player = std::make_unique<test_support::FakeEditorPlayer>(file, file == m_input ? 10s : 7s);
            return player;
        };
        // Counting the queries is what lets open() know the disk check has happened.
        deps.freeBytes = [this]() -> QCoro::Task<qint64> {
            ++m_freeBytesAsked;
            co_return m_freeBytes;
        };
        deps.close = [this](std::optional<VideoEditorResult> result) {
            m_closed = true;
            m_result = std::move(result);
        };
        m_state = std::make_unique<VideoEditorPageState>(m_input, std::move(deps));
        m_state->start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_state->isPlayerReady(); }, kEditorHangMs));
        // The disk check that follows the page's first frame has run.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_freeBytesAsked > 0; }, kEditorHangMs));
    }

    // split cuts at the current position, so the position is set first.
    void splitAt(Duration position)
    {
        m_state->positionNotifier().setValue(position);
        m_state->split();
    }

    void runDelete() { awaitTask(m_state->deleteSelectedClip(), "deleteSelectedClip"); }

    QTemporaryDir m_dir;
    test_support::TempHome m_home;
    QString m_input;
    test_support::FakeMediaProcessor m_processor { m_dir.path() };
    FakeDialogs m_dialogs;
    // Far above the need of a 1 KiB input (just over 100 MiB), so checks pass unless a test lowers
    // it.
    qint64 m_freeBytes = 10'000 * kMiB;
    int m_freeBytesAsked = 0;
    std::unique_ptr<VideoEditorPageState> m_state;
    bool m_closed = false;
    std::optional<VideoEditorResult> m_result;
};

// 100 MiB is not more than 100 MiB plus twice 1 KiB, so opening warns with error 700 but leaves
// the editor open.
TEST_F(PageStateTest, StartsWithTheInputAndWarnsWhenSpaceIsShort)
{
    m_freeBytes = 100 * kMiB;
    open();
    EXPECT_EQ(m_state->timelineNotifier().value().videoDuration, 10s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_dialogs.messages.isEmpty(); }, kEditorHangMs));
    EXPECT_EQ(m_dialogs.messages[0].title, QStringLiteral("editor__error 700"));
    EXPECT_FALSE(m_closed);
    EXPECT_FALSE(m_state->canSave());
    EXPECT_FALSE(m_state->canUndo());
}

// Splits at 2 s and 5 s give clips 0–2, 2–5 and 5–10 s. Removing clip 0 (2 s) shifts the 5 s point
// to 3 s; removing clip 2 leaves the 2 s point; removing clip 1 joins 0–2 and 5–10 at 2 s.
TEST_F(PageStateTest, DeleteRunsTheCutForTheSelectedClip)
{
    struct Case {
        int clip;
        const char* call;
        QList<Duration> points;
    };
    const Case cases[] = {
        { 0, "edgeCut 1 %1 2", { 3s } },
        { 2, "edgeCut 0 %1 5", { 2s } },
        { 1, "middleCut %1 5 2", { 2s } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        // Processor and dialogs outlive each open(), so their records are cleared per case;
        // processingCount is reset at the loop's end.
        m_processor.calls.clear();
        m_dialogs.frames.clear();
        open();
        splitAt(2s);
        splitAt(5s);
        m_state->selectClip(c.clip);
        ASSERT_TRUE(m_state->canDelete());
        runDelete();
        // The player switching to a different, ready file is the sign the delete has finished.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return m_state->player()->file() != m_input && m_state->isPlayerReady(); }, kEditorHangMs));
        EXPECT_EQ(m_processor.calls, QStringList { QString::fromLatin1(c.call).arg(m_input) });
        EXPECT_EQ(m_dialogs.processingCount, 1);
        EXPECT_FALSE(m_dialogs.processingShown);
        EXPECT_EQ(m_dialogs.frames, (QList<int> { 0, 30 }));
        EXPECT_EQ(m_state->videoEntity().splitPoints(), c.points);
        EXPECT_TRUE(m_state->canSave());
        EXPECT_TRUE(m_state->canUndo());
        m_dialogs.processingCount = 0;
    }
}

// The split happens while 10,000 MiB is free, so open passes; 50 MiB then fails the 100 MiB floor
// and the delete stops before any processor call.
TEST_F(PageStateTest, DeleteWithoutSpaceShowsTheErrorAndRunsNothing)
{
    open();
    splitAt(2s);
    m_freeBytes = 50 * kMiB;
    runDelete();
    EXPECT_TRUE(m_processor.calls.isEmpty());
    ASSERT_FALSE(m_dialogs.messages.isEmpty());
    EXPECT_EQ(m_dialogs.messages.last().title, QStringLiteral("editor__error 700"));
    EXPECT_FALSE(m_closed);
}

TEST_F(PageStateTest, CancellingTheDeleteLeavesThePageAsItWas)
{
    open();
    splitAt(2s);
    const auto before = m_state->videoEntity().splitPoints();
    // Not awaited, so the test can act while it runs; the progress dialog is already up when
    // deleteSelectedClip returns its task.
    auto running = m_state->deleteSelectedClip();
    ASSERT_TRUE(m_dialogs.processingShown);
    // Calling the stored callback acts as a user cancel; the task still completes, with no message
    // and no change to file or split points.
    m_dialogs.cancelProcessing();
    awaitTask(std::move(running), "running");
    EXPECT_FALSE(m_dialogs.processingShown);
    EXPECT_EQ(m_state->videoEntity().file(), m_input);
    EXPECT_EQ(m_state->videoEntity().splitPoints(), before);
    EXPECT_TRUE(m_dialogs.messages.isEmpty());
    EXPECT_FALSE(m_closed);
}

// Pausing mid-delete cancels the cut; the first resume reports it once with no title, and the
// second resume adds nothing.
TEST_F(PageStateTest, PausingWhileProcessingCancelsAndResumingSaysSoOnce)
{
    open();
    splitAt(2s);
    auto running = m_state->deleteSelectedClip();
    m_state->didChangeAppLifecycleState(engine::AppLifecycleState::paused);
    awaitTask(std::move(running), "running");
    EXPECT_EQ(m_state->videoEntity().file(), m_input);
    m_state->didChangeAppLifecycleState(engine::AppLifecycleState::resumed);
    m_state->didChangeAppLifecycleState(engine::AppLifecycleState::resumed);
    ASSERT_EQ(m_dialogs.messages.size(), 1);
    EXPECT_EQ(m_dialogs.messages[0].message, QStringLiteral("editor__previous_process_canceled"));
    EXPECT_EQ(m_dialogs.messages[0].title, std::nullopt);
}

// With no edits, cancel closes at once with no result and asks nothing.
TEST_F(PageStateTest, CancelAsksOnlyAfterEdits)
{
    open();
    m_state->cancel();
    EXPECT_TRUE(m_closed);
    EXPECT_EQ(m_result, std::nullopt);
    EXPECT_TRUE(m_dialogs.messages.isEmpty());

    m_closed = false;
    open();
    splitAt(2s);
    // The scripted false declines the confirmation, so the page stays open; the next cancel finds
    // no script left, gets true and closes.
    m_dialogs.answers = { false };
    const auto asked = m_dialogs.messages.size();
    m_state->cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_dialogs.messages.size() > asked; }, kEditorHangMs));
    EXPECT_FALSE(m_closed);
    EXPECT_TRUE(m_dialogs.messages.last().hadCancel);
    m_state->cancel();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_closed; }, kEditorHangMs));
    EXPECT_EQ(m_result, std::nullopt);
}

// After splits alone save closes synchronously with the untouched input; after a delete it returns
// the cut output, and both files outlive the state.
TEST_F(PageStateTest, SaveReturnsTheInputAfterSplitsAndTheOutputAfterADelete)
{
    open();
    splitAt(2s);
    m_state->save();
    ASSERT_TRUE(m_closed);
    EXPECT_EQ(m_result->file, m_input);

    m_closed = false;
    open();
    splitAt(2s);
    runDelete();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_state->player()->file() != m_input; }, kEditorHangMs));
    const auto output = m_state->videoEntity().file();
    m_state->save();
    ASSERT_TRUE(m_closed);
    EXPECT_EQ(m_result->file, output);
    m_state.reset();
    EXPECT_TRUE(QFile::exists(output));
    EXPECT_TRUE(QFile::exists(m_input));
}

TEST_F(PageStateTest, ConfirmedCancelAndFailureDeleteTheOutputs)
{
    open();
    splitAt(2s);
    runDelete();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_state->player()->file() != m_input; }, kEditorHangMs));
    const auto output = m_state->videoEntity().file();
    // The confirmation is answered true by default, so the cancel goes through and the output is
    // removed when the state is destroyed, while the input stays.
    m_state->cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_closed; }, kEditorHangMs));
    m_state.reset();
    EXPECT_FALSE(QFile::exists(output));
    EXPECT_TRUE(QFile::exists(m_input));

    // A cut that fails after an earlier delete: the error is shown, the editor closes with it, and
    // the earlier output goes too.
    m_closed = false;
    open();
    splitAt(2s);
    runDelete();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return m_state->player()->file() != m_input && m_state->isPlayerReady(); }, kEditorHangMs));
    const auto first = m_state->videoEntity().file();
    m_state->positionNotifier().setValue(1s);
    m_state->split();
    m_state->selectClip(0);
    // Set only after the first delete, so that cut succeeds and just the second one, on the
    // output, fails.
    m_processor.failCutsWith = VideoEditorError::cutVideo;
    runDelete();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_closed; }, kEditorHangMs));
    ASSERT_TRUE(m_result);
    EXPECT_EQ(m_result->error, VideoEditorError::cutVideo);
    EXPECT_EQ(m_result->file, std::nullopt);
    EXPECT_EQ(m_dialogs.messages.last().title, QStringLiteral("editor__error 703"));
    m_state.reset();
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(m_input));
}

// Deletes the middle clip (2–5 s), then undo must reopen the 10 s input and redo the 7 s output,
// each waiting for the player to be ready.
TEST_F(PageStateTest, UndoAcrossADeleteReopensThePreviousFile)
{
    open();
    splitAt(2s);
    splitAt(5s);
    m_state->selectClip(1);
    runDelete();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return m_state->player()->file() != m_input && m_state->isPlayerReady(); }, kEditorHangMs));
    // The playhead stands where the clip was cut out, on the clip before it.
    EXPECT_EQ(m_state->positionNotifier().value(), 2s);
    // The selection moves to clip 0, the clip before the removed one.
    EXPECT_EQ(m_state->videoEntity().selectIndex(), 0);
    m_state->undo();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return m_state->player()->file() == m_input && m_state->isPlayerReady(); }, kEditorHangMs));
    EXPECT_EQ(m_state->timelineNotifier().value().videoDuration, 10s);
    EXPECT_TRUE(m_state->canRedo());
    m_state->redo();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return m_state->player()->file() != m_input && m_state->isPlayerReady(); }, kEditorHangMs));
    EXPECT_EQ(m_state->timelineNotifier().value().videoDuration, 7s);
}
