// High-load mode and the resume decision of home, on scripted services.

#include "tests/app/screens/home/home_fakes.h"
#include "tests/support/await_task.h"
#include "tests/support/fakes/fake_auth_handler.h"
#include "tests/support/fakes/fake_local_storage.h"
#include "tests/support/fakes/guard_fakes.h"
#include "tests/support/fakes/signin_fakes.h"
#include "tests/support/fakes/upload_fakes.h"

#include "app/screens/home/home_page_state.h"
#include "app/screens/home/logout_sequence.h"
#include "app/screens/mixin/high_load_mixin.h"
#include "app/services/config/app_config.h"
#include "app/services/locator/service_locator.h"
#include "app/services/repository/config_repository.h"
#include "app/services/repository/workspace_group_repository.h"
#include "app/services/upload/permanent_task_repository.h"
#include "app/services/utility/completion.h"
#include "platform/engine/navigation/navigator.h"

#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace vandrel::home_test {
namespace {

using namespace services;
using engine::AppLifecycle;
using engine::AppLifecycleState;

// A file dialog that stays open until the test closes it, with nothing chosen.
class HeldVideoPicker : public VideoPicker {
public:
    QCoro::Task<std::optional<QList<std::shared_ptr<VideoEntity>>>> pickVideos(int) override
    {
        // opened counts dialogs opened; the stored resolver lets close() finish this call later.
        ++opened;
        Completion<bool> closed;
        m_close = closed.resolver();
        // Suspends here until close() resolves the completion, then reports a cancelled dialog.
        co_await closed;
        co_return std::nullopt;
    }
    // The stored resolver is swapped out for an empty one before it is called, so isOpen() is
    // false by the time the waiting coroutine resumes. Call close only while the dialog is open.
    void close() { std::exchange(m_close, {})(true); }
    bool isOpen() const { return bool(m_close); }
    int opened = 0;

private:
    std::function<void(bool)> m_close;
};

class HomeStateTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto& locator = ServiceLocator::instance();
        // Clears singletons left by earlier tests before this test's fakes are registered.
        locator.reset();
        auth->signedIn = true;
        VandrelUser user;
        user.displayName = QStringLiteral("Erin Editor");
        user.organization = QStringLiteral("org-1");
        user.role = QStringLiteral("editor");
        profile->current = user;
        locator.registerSingleton<AppConfig>(config);
        locator.registerSingleton<AuthHandler>(auth);
        locator.registerSingleton<ProfileRepository>(profile);
        locator.registerSingleton<TaskExecutor>(executor);
        locator.registerSingleton<AutoLogout>(autoLogout);
        locator.registerSingleton<IpRestriction>(ipRestriction);
        locator.registerSingleton<IpRestrictionApi>(std::make_shared<test_support::FakeIpRestrictionApi>());
        locator.registerSingleton<ActivityApi>(activity);
        locator.registerSingleton<SignApi>(std::make_shared<QuietSignApi>());
        locator.registerSingleton<CloudLogger>(std::make_shared<test_support::FakeCloudLogger>());
        locator.registerSingleton<VideoPicker>(picker);
        // What a logout disposes.
        auto journal = std::make_shared<test_support::RepositoryJournal>();
        locator.registerSingleton<TaskRepository>(
            std::make_shared<PermanentTaskRepository>(std::make_shared<test_support::FakeLocalStorage>()));
        locator.registerSingleton<ConfigRepository>(std::make_shared<test_support::FakeConfigRepo>(journal));
        locator.registerSingleton<WorkspaceGroupRepository>(
            std::make_shared<test_support::FakeWorkspaceGroupRepo>(journal));
        // Lifecycle state is process-wide, so each test begins in the foreground.
        AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::resumed);
        navigator.resize(960, 540);
        // A plain widget named home_page takes the place of the page; the states under test are
        // built on it.
        home = new QWidget;
        home->setObjectName(QStringLiteral("home_page"));
        navigator.pushRoute(home);
        // Code that reaches the navigator through the root finds this one; TearDown clears it
        // before anything else.
        engine::Navigator::setRoot(&navigator);
    }
    void TearDown() override
    {
        engine::Navigator::setRoot(nullptr);
        AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::resumed);
        ServiceLocator::instance().reset();
    }

    std::shared_ptr<AppConfig> config = std::make_shared<AppConfig>(QStringLiteral("GlobalDev"));
    std::shared_ptr<test_support::FakeAuthHandler> auth = std::make_shared<test_support::FakeAuthHandler>();
    std::shared_ptr<SettableProfileRepository> profile = std::make_shared<SettableProfileRepository>();
    std::shared_ptr<test_support::FakeTaskExecutor> executor = std::make_shared<test_support::FakeTaskExecutor>();
    std::shared_ptr<RecordingAutoLogout> autoLogout = std::make_shared<RecordingAutoLogout>();
    std::shared_ptr<RecordingIpRestriction> ipRestriction = std::make_shared<RecordingIpRestriction>();
    std::shared_ptr<QuietActivityApi> activity = std::make_shared<QuietActivityApi>();
    std::shared_ptr<ScriptedVideoPicker> picker = std::make_shared<ScriptedVideoPicker>();
    engine::Navigator navigator;
    QWidget* home = nullptr;
};

TEST_F(HomeStateTest, HighLoadStopsUploadsOnlyWhenTheUserDidNotAllowThemAndLeavingRestartsThem)
{
    // Both switch values run in one test. Everything the mode touches is reset at the top of each
    // pass.
    for (const bool allowed : { false, true }) {
        SCOPED_TRACE(allowed ? "uploads allowed" : "uploads not allowed");
        profile->highLoadUpload = allowed;
        executor->setStatus(TaskExecutorStatus::running);
        ipRestriction->resume();
        autoLogout->statuses.clear();
        screens::HighLoadMixin mode;

        // The true flag also pauses the IP checks; the pass at the bottom shows the call without
        // it.
        mode.enterHighLoad(true);
        EXPECT_TRUE(config->isHighLoad());
        EXPECT_EQ(ipRestriction->status(), IpRestrictionStatus::suspend);
        EXPECT_EQ(executor->status(), allowed ? TaskExecutorStatus::running : TaskExecutorStatus::idle);
        mode.leaveHighLoad(true);
        EXPECT_FALSE(config->isHighLoad());
        EXPECT_EQ(ipRestriction->status(), IpRestrictionStatus::detect);
        EXPECT_EQ(executor->status(), TaskExecutorStatus::running);
        // One round with the flag records excludePage on entry and idle on leaving.
        EXPECT_EQ(autoLogout->statuses, (std::vector { AutoLogoutStatus::excludePage, AutoLogoutStatus::idle }));

        // Without the IP flag the checks are left as they were.
        ipRestriction->pause();
        // The default argument leaves the IP checks alone, so the suspend set just above survives.
        mode.enterHighLoad();
        mode.leaveHighLoad();
        EXPECT_EQ(ipRestriction->status(), IpRestrictionStatus::suspend);
    }
}

TEST_F(HomeStateTest, ResumeKeepsUploadsStoppedUnderAnOpenHighLoadPageUnlessAllowed)
{
    screens::HomePageState state(home);
    // Start reports one interaction, which the fake counts.
    state.start();
    ASSERT_EQ(activity->lastInteractions, 1);
    for (const bool allowed : { false, true }) {
        SCOPED_TRACE(allowed ? "uploads allowed" : "uploads not allowed");
        profile->highLoadUpload = allowed;
        // Setting the flag directly stands for a high-load page being open while the app goes to
        // the background.
        config->setHighLoad(true);
        const int foreground = autoLogout->foregroundCount;
        AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::inactive);
        AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::paused);
        EXPECT_EQ(executor->status(), TaskExecutorStatus::idle);
        AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::inactive);
        AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::resumed);
        // The resume continues asynchronously; the foreground count rising marks that it has
        // finished deciding.
        ASSERT_TRUE(QTest::qWaitFor([&] { return autoLogout->foregroundCount > foreground; }, 2000));
        EXPECT_EQ(executor->status(), allowed ? TaskExecutorStatus::running : TaskExecutorStatus::idle);
    }
    config->setHighLoad(false);
}

TEST_F(HomeStateTest, PauseDuringTheRefreshWins)
{
    // This handler's session refresh waits until release(), so the test can pause while a resume
    // is still deciding.
    auto held = std::make_shared<test_support::HeldRefreshAuthHandler>();
    held->signedIn = true;
    held->hold = true;
    ServiceLocator::instance().registerSingleton<AuthHandler>(held);
    screens::HomePageState state(home);
    state.start();
    // With uploads stopped first, a running status afterwards would show that the resume restarted
    // them.
    executor->stop();
    const int foreground = autoLogout->foregroundCount;
    AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::inactive);
    AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::paused);
    AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::inactive);
    AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::resumed);
    // Paused again while the session refreshes.
    AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::inactive);
    AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::paused);
    // The refresh answers inside release(): the resume has decided by the time it returns.
    held->release();
    // The second pause wins: uploads stay stopped and the guard is not brought back to the
    // foreground.
    EXPECT_EQ(executor->status(), TaskExecutorStatus::idle);
    EXPECT_EQ(autoLogout->foregroundCount, foreground);
}

} // namespace
} // namespace vandrel::home_test

namespace vandrel::home_test {
namespace {

// The guards and uploads as a logout leaves them for the signed-out user: set aside, and staying so.
void expectSetAsideAfterLogout(const RecordingAutoLogout& autoLogout, const RecordingIpRestriction& ip,
    const test_support::FakeTaskExecutor& executor, const AppConfig& config)
{
    EXPECT_FALSE(config.isHighLoad());
    // ASSERT returns from this helper only; the calling test still runs its remaining checks.
    ASSERT_FALSE(autoLogout.statuses.empty());
    EXPECT_EQ(autoLogout.statuses.back(), AutoLogoutStatus::excludePage) << "the idle countdown was armed";
    EXPECT_EQ(ip.status(), IpRestrictionStatus::suspend);
    EXPECT_EQ(executor.status(), TaskExecutorStatus::idle);
}

TEST_F(HomeStateTest, LeavingHighLoadAfterALogoutOnlyEndsTheModeAndLeavesTheGuardsAside)
{
    // The create page's editor and file dialog leave through the same mode, whichever page is left.
    screens::HighLoadMixin mode;
    executor->setStatus(TaskExecutorStatus::running);
    mode.enterHighLoad(true);
    // The whole logout sequence runs while the mode is still on, before the mode is left.
    vandrel::test_support::awaitTask(screens::LogoutSequence::run(QStringLiteral("..."), false), "logout");
    // Leaving after the logout must end the mode without rearming the guards or restarting
    // uploads.
    mode.leaveHighLoad(true);
    expectSetAsideAfterLogout(*autoLogout, *ipRestriction, *executor, *config);

    // The next session's mode works as before.
    ipRestriction->resume();
    mode.enterHighLoad(true);
    mode.leaveHighLoad(true);
    EXPECT_EQ(autoLogout->statuses.back(), AutoLogoutStatus::idle);
    EXPECT_EQ(ipRestriction->status(), IpRestrictionStatus::detect);
    EXPECT_EQ(executor->status(), TaskExecutorStatus::running);
}

// Home with the file dialog open in high-load mode, under every order of the dialog closing, a
// logout (which clears every page, home too) and the display going off and on.
TEST_F(HomeStateTest, LogoutOrDisplayOffAndOnWhileTheFileDialogIsOpenEndsHighLoadOnceAndNothingStaysArmed)
{
    // The four things that can happen while the dialog is open; each case below orders some of
    // them.
    enum class Event { dialogClosed, logout, displayOff, displayOn };
    using E = Event;
    struct Case {
        const char* name;
        std::vector<Event> events;
        bool loggedOut;
    };
    const Case cases[] = {
        { "dialog closed", { E::dialogClosed }, false },
        { "logout, then the dialog closed", { E::logout, E::dialogClosed }, true },
        { "dialog closed, then logout", { E::dialogClosed, E::logout }, true },
        { "display off and on, then the dialog closed", { E::displayOff, E::displayOn, E::dialogClosed }, false },
        { "display off, the dialog closed, display on", { E::displayOff, E::dialogClosed, E::displayOn }, false },
        { "display off, logout, the dialog closed", { E::displayOff, E::logout, E::dialogClosed }, true },
    };
    auto held = std::make_shared<HeldVideoPicker>();
    ServiceLocator::instance().registerSingleton<VideoPicker>(held);
    // Each case builds a fresh page and state, since a logout removes both.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::resumed);
        auth->signedIn = true;
        executor->setStatus(TaskExecutorStatus::running);
        autoLogout->statuses.clear();
        // The page as the navigator holds it: a logout takes it away with its state.
        QPointer<QWidget> page = new QWidget;
        navigator.pushRoute(page);
        auto* state = new screens::HomePageState(page);
        state->start();
        ipRestriction->resume();
        // Enters high-load mode and opens the held dialog; the task stays pending until close().
        auto picking = state->goGallery();
        ASSERT_TRUE(held->isOpen());
        EXPECT_TRUE(config->isHighLoad());
        EXPECT_EQ(executor->status(), TaskExecutorStatus::idle) << "uploads under high load are off";

        for (const Event event : c.events) {
            switch (event) {
            case E::dialogClosed:
                held->close();
                break;
            case E::logout:
                vandrel::test_support::awaitTask(screens::LogoutSequence::run(QStringLiteral("..."), false), "logout");
                // A logout clears every route, so the page must be deleted before the next event.
                ASSERT_TRUE(QTest::qWaitFor([&] { return page.isNull(); }, 5000)) << "home stayed";
                break;
            case E::displayOff:
            case E::displayOn: {
                // Once the page is gone there is no home to receive a display change, so the event
                // is skipped.
                if (page.isNull()) {
                    break;
                }
                const int foreground = autoLogout->foregroundCount;
                state->didChangeSessionDisplayState(event == E::displayOff ? app_plugins::SessionDisplayState::off
                                                                           : app_plugins::SessionDisplayState::on);
                if (event == E::displayOn) {
                    // Display on resumes asynchronously; the foreground count rising shows it is
                    // done.
                    ASSERT_TRUE(QTest::qWaitFor([&] { return autoLogout->foregroundCount > foreground; }, 5000));
                }
                break;
            }
            }
        }
        // Every case closes the dialog at some point, so this task can be awaited here.
        vandrel::test_support::awaitTask(std::move(picking), "goGallery");

        if (c.loggedOut) {
            expectSetAsideAfterLogout(*autoLogout, *ipRestriction, *executor, *config);
            // The login page is the only page left.
            EXPECT_EQ(navigator.routeCount(), 1);
            // Replacing the login page deletes nothing that is still needed and leaves a clean
            // stack for the next case.
            navigator.clearAndShowRoute(new QWidget);
        } else {
            EXPECT_FALSE(config->isHighLoad());
            EXPECT_EQ(autoLogout->statuses.back(), AutoLogoutStatus::idle);
            EXPECT_EQ(ipRestriction->status(), IpRestrictionStatus::detect);
            EXPECT_EQ(executor->status(), TaskExecutorStatus::running);
            EXPECT_EQ(navigator.currentPage(), page.data()) << "a cancelled dialog opens no page";
            // Popping deletes the page, so the wait below ends the case with no page left over.
            navigator.popRoute(page);
        }
        // Every case must end with its page deleted before the next case pushes a new one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.isNull(); }, 5000));
    }
}

} // namespace
} // namespace vandrel::home_test
