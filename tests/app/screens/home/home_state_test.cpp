// High-load mode and the resume decision of home, on scripted services.

#include "tests/app/screens/home/home_fakes.h"
#include "tests/support/fakes/fake_auth_handler.h"
#include "tests/support/fakes/guard_fakes.h"
#include "tests/support/fakes/upload_fakes.h"

#include "app/screens/home/home_page_state.h"
#include "app/screens/mixin/high_load_mixin.h"
#include "app/services/config/app_config.h"
#include "app/services/locator/service_locator.h"
#include "platform/engine/navigation/navigator.h"

#include <QTest>
#include <gtest/gtest.h>

namespace vandrel::home_test {
namespace {

using namespace services;
using engine::AppLifecycle;
using engine::AppLifecycleState;

class HomeStateTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto& locator = ServiceLocator::instance();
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
        AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::resumed);
        navigator.resize(960, 540);
        home = new QWidget;
        home->setObjectName(QStringLiteral("home_page"));
        navigator.pushRoute(home);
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
    for (const bool allowed : { false, true }) {
        SCOPED_TRACE(allowed ? "uploads allowed" : "uploads not allowed");
        profile->highLoadUpload = allowed;
        executor->setStatus(TaskExecutorStatus::running);
        ipRestriction->resume();
        autoLogout->statuses.clear();
        screens::HighLoadMixin mode;

        mode.enterHighLoad(true);
        EXPECT_TRUE(config->isHighLoad());
        EXPECT_EQ(ipRestriction->status(), IpRestrictionStatus::suspend);
        EXPECT_EQ(executor->status(), allowed ? TaskExecutorStatus::running : TaskExecutorStatus::idle);
        mode.leaveHighLoad(true);
        EXPECT_FALSE(config->isHighLoad());
        EXPECT_EQ(ipRestriction->status(), IpRestrictionStatus::detect);
        EXPECT_EQ(executor->status(), TaskExecutorStatus::running);
        EXPECT_EQ(autoLogout->statuses, (std::vector { AutoLogoutStatus::excludePage, AutoLogoutStatus::idle }));

        // Without the IP flag the checks are left as they were.
        ipRestriction->pause();
        mode.enterHighLoad();
        mode.leaveHighLoad();
        EXPECT_EQ(ipRestriction->status(), IpRestrictionStatus::suspend);
    }
}

TEST_F(HomeStateTest, ResumeKeepsUploadsStoppedUnderAnOpenHighLoadPageUnlessAllowed)
{
    screens::HomePageState state(home);
    state.start();
    ASSERT_EQ(activity->lastInteractions, 1);
    for (const bool allowed : { false, true }) {
        SCOPED_TRACE(allowed ? "uploads allowed" : "uploads not allowed");
        profile->highLoadUpload = allowed;
        config->setHighLoad(true);
        const int foreground = autoLogout->foregroundCount;
        AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::inactive);
        AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::paused);
        EXPECT_EQ(executor->status(), TaskExecutorStatus::idle);
        AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::inactive);
        AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::resumed);
        ASSERT_TRUE(QTest::qWaitFor([&] { return autoLogout->foregroundCount > foreground; }, 2000));
        EXPECT_EQ(executor->status(), allowed ? TaskExecutorStatus::running : TaskExecutorStatus::idle);
    }
    config->setHighLoad(false);
}

TEST_F(HomeStateTest, PauseDuringTheRefreshWins)
{
    auto held = std::make_shared<test_support::HeldRefreshAuthHandler>();
    held->signedIn = true;
    held->hold = true;
    ServiceLocator::instance().registerSingleton<AuthHandler>(held);
    screens::HomePageState state(home);
    state.start();
    executor->stop();
    const int foreground = autoLogout->foregroundCount;
    AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::inactive);
    AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::paused);
    AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::inactive);
    AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::resumed);
    // Paused again while the session refreshes.
    AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::inactive);
    AppLifecycle::instance().handleAppLifecycleStateChanged(AppLifecycleState::paused);
    held->release();
    QTest::qWait(20);
    EXPECT_EQ(executor->status(), TaskExecutorStatus::idle);
    EXPECT_EQ(autoLogout->foregroundCount, foreground);
}

} // namespace
} // namespace vandrel::home_test
