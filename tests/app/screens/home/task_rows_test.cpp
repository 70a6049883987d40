// What the task list shows for each task, from the real queue, a scripted executor and a
// scripted network, without a window.

#include "tests/support/fakes/fake_connectivity.h"
#include "tests/support/fakes/fake_local_storage.h"
#include "tests/support/temp_home.h"

#include "app/screens/task_list/task_page.h"
#include "app/screens/task_list/task_page_state.h"
#include "app/services/config/app_config.h"
#include "app/services/localization/localization.h"
#include "app/services/locator/service_locator.h"
#include "app/services/network/network_monitor_impl.h"
#include "app/services/upload/permanent_task_repository.h"
#include "tests/support/await_task.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

using vandrel::test_support::awaitTask;

namespace {

using namespace vandrel;
using screens::TaskPageState;
using screens::TaskRow;
using services::RunningProcess;
using services::TaskExecutorProcess;
using services::UploadTask;

// An executor whose running process the test sets; listeners hear each change.
class ScriptedExecutor : public services::TaskExecutor {
public:
    // Status is derived only from whether `running` holds a process, so a test changes it by
    // assigning `running` or calling set(), and nothing else.
    services::TaskExecutorStatus status() const override
    {
        return running ? services::TaskExecutorStatus::running : services::TaskExecutorStatus::idle;
    }
    // start, stop, processOver and updateProgress do nothing, so nothing the page calls on the
    // executor can change its process; only the test moves it.
    void start() override { }
    void stop() override { }
    void processOver() override { }
    void updateProgress(double) override { }
    std::optional<RunningProcess> getRunningProcess() const override { return running; }
    // Pre-incrementing means the first id is 1. Ids only grow and are never reused, so a removed
    // listener's id is never handed to a later one.
    ListenerId addListener(Listener listener) override
    {
        m_listeners.emplace(++m_nextId, std::move(listener));
        return m_nextId;
    }
    // Erasing by key does nothing for an unknown or already removed id.
    void removeListener(ListenerId id) override { m_listeners.erase(id); }
    void set(std::optional<RunningProcess> process)
    {
        // The process is stored before anyone is notified, so a listener that reads
        // getRunningProcess() or status() sees the new value.
        running = process;
        // The loop runs over a copy, so a listener that adds or removes listeners during the call
        // cannot invalidate the iteration. A listener removed during this round is still called
        // once.
        const auto copy = m_listeners;
        for (const auto& [id, listener] : copy) {
            listener();
        }
    }
    // Lets a test check that the page registered exactly one listener and dropped it when
    // destroyed.
    int listenerCount() const { return int(m_listeners.size()); }

    // Public so a test can read it, or set it without notifying; set() is the way that also
    // notifies listeners.
    std::optional<RunningProcess> running;

private:
    std::map<ListenerId, Listener> m_listeners;
    ListenerId m_nextId = 0;
};

// The cases pin percentText to rounding up while ignoring tiny excesses: 10.2 gives "11%",
// 10.000000001 stays "10%", 49.999 gives "50%", and 99.01 gives "100%".
TEST(TaskRowPercent, RoundsUpWithoutRoundingNoiseUp)
{
    const std::pair<double, const char*> cases[] = {
        { 0.0, "0%" },
        { 10.2, "11%" },
        { 10.000000001, "10%" },
        { 10.0, "10%" },
        { 49.999, "50%" },
        { 99.01, "100%" },
        { 100.0, "100%" },
    };
    for (const auto& [progress, text] : cases) {
        // Streaming the progress names the failing case in the report.
        EXPECT_EQ(TaskPageState::percentText(progress), QString(text)) << progress;
    }
}

class TaskRowsTest : public testing::Test {
protected:
    // Every test gets fresh services. The locator is reset before registering, so singletons from
    // an earlier test cannot leak in.
    void SetUp() override
    {
        // The expected texts below are English, so localization is initialized to "en" from the
        // translations under the source tree that the environment variable names.
        const QString root = qEnvironmentVariable("VANDREL_SOURCE_DIR") + QStringLiteral("/assets/translations");
        services::Localization::instance().initialize({ services::AppConfig::supportedLocales(), { root },
            { QStringLiteral("en"), {} }, { QStringLiteral("en"), {} }, {} });
        auto& locator = services::ServiceLocator::instance();
        locator.reset();
        queue = std::make_shared<services::PermanentTaskRepository>(std::make_shared<test_support::FakeLocalStorage>());
        // The queue must finish initializing before the page reads it; awaitTask blocks until the
        // task is done.
        awaitTask(queue->initialize(), "initialize");
        connectivity = std::make_shared<test_support::FakeConnectivity>();
        // The real monitor wraps the fake connectivity, so a test drives the network state through
        // emitChange.
        network = std::make_shared<services::NetworkMonitorImpl>(connectivity);
        awaitTask(network->initialize(), "initialize");
        locator.registerSingleton<services::TaskRepository>(queue);
        // The executor comes from a field initializer, so each test gets a new one with no
        // listeners.
        locator.registerSingleton<services::TaskExecutor>(executor);
        locator.registerSingleton<services::NetworkMonitor>(network);
    }
    // Resetting drops the locator's shared pointers, so no service outlives the test.
    void TearDown() override { services::ServiceLocator::instance().reset(); }

    // Builds a task whose name equals its id and whose files sit in the temp home. For example,
    // task("done") gets home/done.mp4 and home/done.jpg.
    UploadTask task(const QString& id)
    {
        return UploadTask {
            .id = id, .name = id, .video = home.path() + "/" + id + ".mp4", .image = home.path() + "/" + id + ".jpg"
        };
    }

    test_support::TempHome home;
    std::shared_ptr<services::PermanentTaskRepository> queue;
    std::shared_ptr<ScriptedExecutor> executor = std::make_shared<ScriptedExecutor>();
    std::shared_ptr<test_support::FakeConnectivity> connectivity;
    std::shared_ptr<services::NetworkMonitorImpl> network;
};

TEST_F(TaskRowsTest, EachTaskShowsItsStateNewestFirst)
{
    // Tasks are added in the order done, broken, busy, queued. The rows are expected in reverse
    // order, newest first.
    QList<UploadTask> tasks { task("done"), task("broken"), task("busy"), task("queued") };
    // Only this task has a duration. The expected "01:02" shows that 61.2 seconds is rounded up to
    // 62 seconds; the other rows show an empty duration.
    tasks[0].videoDuration = 61.2;
    awaitTask(queue->addTasks(tasks), "addTasks");
    awaitTask(queue->updateToSucceed("done", "wf-1"), "updateToSucceed");
    // The failure code appears in the status as "Failed (code: 333)"; the error message does not
    // appear in the row.
    awaitTask(queue->updateToFailed("broken", 333, "UploadVideo Error"), "updateToFailed");
    QWidget page;
    TaskPageState state(&page);
    // start() must come before set(), so the state's executor listener is registered and hears the
    // running process.
    state.start();
    // Progress 10.2 is what gives the "11%" checked on the busy row below.
    executor->set(RunningProcess { "busy", 10.2, TaskExecutorProcess::transcodeVideo });

    const auto rows = state.rows();
    ASSERT_EQ(rows.size(), 4);
    struct Expected {
        const char* id;
        TaskRow::Kind kind;
        const char* status;
        const char* duration;
    };
    const Expected expected[] = {
        { "queued", TaskRow::Kind::waiting, "Waiting", "" },
        { "busy", TaskRow::Kind::running, "Converting the video", "" },
        { "broken", TaskRow::Kind::failed, "Failed (code: 333)", "" },
        { "done", TaskRow::Kind::succeeded, "Uploaded", "01:02" },
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(rows[i].id, expected[i].id);
        EXPECT_EQ(rows[i].kind, expected[i].kind);
        EXPECT_EQ(rows[i].status, expected[i].status);
        EXPECT_EQ(rows[i].duration, expected[i].duration);
    }
    // Index 1 is the busy task, since the rows are newest first.
    EXPECT_EQ(rows[1].percentText, "11%");

    // Each step has its own text; positions beyond the upload are the workflow's creation.
    const std::pair<TaskExecutorProcess, const char*> steps[] = {
        { TaskExecutorProcess::probeDuration, "Checking the video" },
        { TaskExecutorProcess::uploadVideo, "Uploading the video" },
        { TaskExecutorProcess::createWorkflow, "Creating the workflow" },
    };
    for (const auto& [step, text] : steps) {
        // The progress stays at 50 for every step, so only the status text differs between
        // iterations.
        executor->set(RunningProcess { "busy", 50, step });
        EXPECT_EQ(state.rows()[1].status, QString(text));
    }
    // A task added while the page is open comes first.
    QList<UploadTask> later { task("later") };
    // The state was started once and is not refreshed here, so the new row shows that it follows
    // the queue's changes by itself.
    awaitTask(queue->addTasks(later), "addTasks");
    EXPECT_EQ(state.rows().front().id, "later");
}

TEST_F(TaskRowsTest, NetworkBandFollowsTheMonitorAndListenersGoWithThePage)
{
    // The page has no parent, so it is deleted explicitly below; that deletion is what the
    // listener check depends on.
    auto* page = new screens::TaskPage;
    // The page is sized and shown because isVisible() is false for any widget whose window is
    // hidden.
    page->resize(960, 540);
    page->show();
    auto* band = page->findChild<QWidget*>("task_page__no_internet_band");
    EXPECT_FALSE(band->isVisible());
    // With no connection the band appears, and so does the empty message, because this test's
    // queue holds no tasks.
    connectivity->emitChange({ platform::ConnectivityResult::none });
    EXPECT_TRUE(band->isVisible());
    EXPECT_TRUE(page->findChild<QLabel*>("task_page__empty_message")->isVisible());
    connectivity->emitChange({ platform::ConnectivityResult::ethernet });
    EXPECT_FALSE(band->isVisible());
    // The page holds exactly one executor listener while it lives.
    EXPECT_EQ(executor->listenerCount(), 1);
    delete page;
    // Deleting the page removes its executor listener.
    EXPECT_EQ(executor->listenerCount(), 0);
    // The queue and the network no longer reach the gone page.
    QList<UploadTask> tasks { task("after") };
    // Nothing is asserted after this point; the test relies on the queue change and the network
    // change completing with the page gone.
    awaitTask(queue->addTasks(tasks), "addTasks");
    connectivity->emitChange({ platform::ConnectivityResult::none });
}

} // namespace
