// The task list over the real queue and executor: FFmpeg runs, uploads go to localcloud, whose
// storage is held back so that a task stays running while the list commands it.

#include "tests/app/screens/home/home_suite.h"
#include "tests/app/services/upload/clip_fixture.h"

#include "app/screens/task_list/task_page.h"
#include "app/screens/task_list/task_page_state.h"
#include "app/services/upload/task_executor.h"
#include "app/services/upload/task_repository.h"
#include "app/views/common/page_dialog.h"
#include "tests/support/await_task.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QUuid>

using vandrel::test_support::awaitTask;

namespace vandrel::home_test {
namespace {

using namespace services;
using screens::TaskPage;
using screens::TaskRow;

// FFmpeg and the uploads run for real, so each step of a task gets up to a minute.
constexpr int kStepTimeoutMs = 60000;

class TaskPageTest : public HomeSuite {
protected:
    void SetUp() override
    {
        HomeSuite::SetUp();
        signIn(cloud().editor());
        // The same queue and executor the task page finds through the locator, so commands from
        // the page act on these.
        queue = locate<TaskRepository>();
        executor = locate<TaskExecutor>();
    }
    void TearDown() override
    {
        // The executor is stopped before the stall fault is lifted, then the base teardown
        // disposes the repositories and signs out.
        executor->stop();
        cloud().clearFaults();
        HomeSuite::TearDown();
    }

    // A queued task of a generated clip, as the create page makes it.
    UploadTask task(const QString& name)
    {
        const QString video = QDir(homePath()).filePath(name + " clip.mp4");
        // A one-second clip written into the shared home folder.
        EXPECT_TRUE(test_support::makeClip(video, 1.0));
        const QString image = QDir(homePath()).filePath(name + ".jpg");
        QFile thumbnail(image);
        // Opening for writing creates an empty thumbnail file, which the QFile destructor closes;
        // the tests use it to see when a removed task's files are deleted.
        EXPECT_TRUE(thumbnail.open(QIODevice::WriteOnly));
        // A fresh id without braces for each task, so tasks made from the same name stay distinct.
        return UploadTask { .id = QUuid::createUuid().toString(QUuid::WithoutBraces),
            .name = name,
            .languageId = "en-us",
            .workspaceId = "ws-general",
            .video = video,
            .image = image };
    }

    // Uploads to storage stall until the fault is cleared.
    void holdUploads() { cloud().scriptFault({ { "path", "/v0/b/" }, { "match", "prefix" }, { "stallMs", 120000 } }); }

    TaskPage* openTaskPage()
    {
        auto* page = new TaskPage;
        navigator->pushRoute(page);
        return page;
    }

    // Linear search of the page's rows; an empty result means the task is no longer listed, which
    // the tests use to see removals.
    static std::optional<TaskRow> rowOf(TaskPage* page, const QString& id)
    {
        for (const auto& row : page->state().rows()) {
            if (row.id == id) {
                return row;
            }
        }
        return std::nullopt;
    }
    static bool waitForKind(TaskPage* page, const QString& id, TaskRow::Kind kind)
    {
        return QTest::qWaitFor(
            [&] {
                const auto row = rowOf(page, id);
                return row && row->kind == kind;
            },
            kStepTimeoutMs);
    }
    static bool waitForUploadStep(TaskPage* page, const QString& id)
    {
        return QTest::qWaitFor(
            [&] {
                const auto row = rowOf(page, id);
                // The running row's status must also read "Uploading the video", so the transcode
                // step is over.
                return row && row->kind == TaskRow::Kind::running && row->status == "Uploading the video";
            },
            kStepTimeoutMs);
    }

    std::shared_ptr<TaskRepository> queue;
    std::shared_ptr<TaskExecutor> executor;
};

TEST_F(TaskPageTest, EmptyQueueShowsOnlyTheEmptyMessage)
{
    openTaskPage();
    auto* empty = find<QLabel>("task_page__empty_message");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), "There are no uploads.");
    EXPECT_TRUE(navigator->findChildren<QWidget*>("task_page__item").isEmpty());
    EXPECT_FALSE(find("task_page__no_internet_band")->isVisible());
}

TEST_F(TaskPageTest, StopResumeAndRemoveDriveTheRealExecutor)
{
    const auto first = task("first");
    const auto second = task("second");
    QList<UploadTask> tasks { first, second };
    awaitTask(queue->addTasks(tasks), "addTasks");
    auto* page = openTaskPage();
    // Newest first.
    ASSERT_EQ(page->state().rows().size(), 2);
    // The second task added is listed first.
    EXPECT_EQ(page->state().rows()[0].id, second.id);
    // Before the executor starts, the older task is still waiting.
    EXPECT_EQ(page->state().rows()[1].kind, TaskRow::Kind::waiting);

    holdUploads();
    executor->start();
    ASSERT_TRUE(waitForUploadStep(page, first.id));
    const auto running = *rowOf(page, first.id);
    // 1.008 s, rounded up to whole seconds.
    EXPECT_EQ(running.duration, "00:02");
    // The executor reaches the upload step with progress at 50 or more, and the shown percentage
    // comes from that progress through the state's static helper.
    EXPECT_GE(*running.progress, 50.0);
    EXPECT_EQ(running.percentText, screens::TaskPageState::percentText(*running.progress));

    // Stop: stored as the user's cancel, and the next task starts.
    awaitTask(page->state().stopPressed(first.id), "stopPressed");
    const auto stopped = *rowOf(page, first.id);
    EXPECT_EQ(stopped.kind, TaskRow::Kind::failed);
    EXPECT_EQ(stopped.status, "Failed (code: 330)");
    // The queue keeps the order tasks were added, so front() is the first task even though the
    // page lists it last.
    EXPECT_EQ(queue->tasks().front()->errorMessage, "User Cancel");
    ASSERT_TRUE(waitForUploadStep(page, second.id));

    awaitTask(page->state().stopPressed(second.id), "stopPressed");
    EXPECT_EQ(rowOf(page, second.id)->kind, TaskRow::Kind::failed);
    // Stopping the second task leaves nothing waiting, so the executor goes idle rather than
    // starting another task.
    EXPECT_EQ(executor->status(), TaskExecutorStatus::idle);

    // Resume: the failed task continues with the step it lacks and, with storage back, succeeds.
    cloud().clearFaults();
    awaitTask(page->state().resumePressed(first.id), "resumePressed");
    ASSERT_TRUE(waitForKind(page, first.id, TaskRow::Kind::succeeded));
    EXPECT_EQ(rowOf(page, first.id)->status, "Uploaded");
    // One workflow in localcloud shows that only the resumed task finished; the second stays
    // failed.
    EXPECT_EQ(cloud().state()["workflows"].size(), 1u);

    // A succeeded row's button removes it (the newest row is the failed second task).
    const auto items = page->findChildren<QWidget*>("task_page__item");
    ASSERT_EQ(items.size(), 2);
    // Rows are newest first, so index 1 is the first task, the one that succeeded.
    items[1]->findChild<QAbstractButton*>("task_page__item_action_button")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rowOf(page, first.id); }, 5000));
    // The thumbnail goes away some time after the row does, so the test waits for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(first.image); }, 5000));
}

TEST_F(TaskPageTest, ResumingATaskWhoseVideoIsGoneDropsIt)
{
    auto gone = task("gone");
    QList<UploadTask> tasks { gone };
    awaitTask(queue->addTasks(tasks), "addTasks");
    // The task is failed with code 332 before the page opens, so its row shows that code.
    awaitTask(queue->updateToFailed(gone.id, 332, "TranscodeVideo Error"), "updateToFailed");
    auto* page = openTaskPage();
    EXPECT_EQ(rowOf(page, gone.id)->status, "Failed (code: 332)");
    ASSERT_TRUE(QFile::remove(gone.video));
    awaitTask(page->state().resumePressed(gone.id), "resumePressed");
    // With its video gone, the task is dropped from the queue instead of run again.
    EXPECT_TRUE(page->state().isEmpty());
}

// A test name, whether the dialog is answered yes, and whether the waiting task starts running
// while the question is open.
struct CancelCase {
    const char* name;
    bool yes;
    // The task starts running while the question is open.
    bool startsMeanwhile;
};

class TaskCancel : public TaskPageTest, public testing::WithParamInterface<CancelCase> { };

TEST_P(TaskCancel, AsksFirstAndStopsATaskThatStartedMeanwhileBeforeItsFilesGo)
{
    const auto blocker = task("blocker");
    const auto waiting = task("waiting");
    QList<UploadTask> tasks { blocker, waiting };
    awaitTask(queue->addTasks(tasks), "addTasks");
    auto* page = openTaskPage();
    holdUploads();
    executor->start();
    ASSERT_TRUE(waitForUploadStep(page, blocker.id));

    // The returned task is held unawaited so the dialog can be answered; it finishes only after a
    // button is clicked.
    auto answer = page->state().cancelPressed(waiting.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->currentPage()->objectName() == "page_dialog"; }, 5000));
    auto* dialog = qobject_cast<screens::PageDialog*>(navigator->currentPage());
    EXPECT_EQ(dialog->yesButton()->text(), "Yes, cancel");
    if (GetParam().startsMeanwhile) {
        // Stopping the blocker lets the executor start the waiting task while the question is
        // still open.
        awaitTask(page->state().stopPressed(blocker.id), "stopPressed");
        ASSERT_TRUE(waitForUploadStep(page, waiting.id));
    }
    (GetParam().yes ? dialog->yesButton() : dialog->noButton())->click();
    awaitTask(std::move(answer), "answer");

    if (!GetParam().yes) {
        // Answering no keeps both the row and the clip on disk.
        EXPECT_TRUE(rowOf(page, waiting.id));
        EXPECT_TRUE(QFile::exists(waiting.video));
        return;
    }
    EXPECT_FALSE(rowOf(page, waiting.id));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(waiting.image); }, 5000));
    if (GetParam().startsMeanwhile) {
        // Stopped, then started again: the blocker failed by the user, nothing else is left.
        EXPECT_EQ(executor->status(), TaskExecutorStatus::idle);
        EXPECT_FALSE(executor->getRunningProcess());
    } else {
        // Cancelling a waiting task leaves the task already running untouched.
        EXPECT_EQ(executor->getRunningProcess()->taskId, blocker.id);
    }
    // Uploads stay held, so no task got as far as creating a workflow.
    EXPECT_TRUE(cloud().state()["workflows"].empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, TaskCancel,
    testing::Values(CancelCase { "yes_while_waiting", true, false }, CancelCase { "no", false, false },
        CancelCase { "yes_after_it_started", true, true }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vandrel::home_test
