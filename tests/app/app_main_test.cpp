/*
 * Tests app::runMain against a fake window manager and keep-awake service. A title-bar run, marked
 * by an integer id after the marker, sets nothing up. An ordinary start asks for one fixed 960 x
 * 540 centred window, which is shown only after the manager's ready callback, and registers
 * AppConfig before any other service. shutDown then empties the service locator. SetUp resets the
 * process-wide locator so that each test starts with an empty registry, and environment() reads
 * configuration and translations from VANDREL_SOURCE_DIR and puts the saved locale in a temporary
 * home.
 */
#include "app/app_main.h"
#include "app/services/config/app_config.h"
#include "app/services/config/flavor_configuration.h"
#include "app/services/locator/service_locator.h"
#include "app/services/network/network_monitor.h"
#include "tests/support/await_task.h"
#include "tests/support/fakes/fake_window_manager.h"
#include "tests/support/temp_home.h"

#include <QCoroTask>
#include <QDir>
#include <gtest/gtest.h>

using vandrel::test_support::awaitTask;

using namespace vandrel;
using services::AppConfig;
using services::ServiceLocator;

namespace {

class AppMainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The locator is a process-wide singleton, so services left by an earlier test would
        // otherwise still be registered.
        ServiceLocator::instance().reset();
        m_windowManager = std::make_shared<test_support::FakeWindowManager>();
        m_keepAwake = std::make_shared<test_support::FakeKeepAwake>();
    }

    app::MainEnvironment environment()
    {
        app::MainEnvironment env;
        env.windowManager = m_windowManager;
        env.keepAwake = m_keepAwake;
        env.loadConfiguration = [] {
            return services::FlavorConfiguration::load(
                qEnvironmentVariable("VANDREL_SOURCE_DIR") + QStringLiteral("/config/" VANDREL_FLAVOR ".json"));
        };
        env.translationRoots = { qEnvironmentVariable("VANDREL_SOURCE_DIR") + "/assets/translations" };
        // Inside the temporary home, so a locale saved by one run cannot change another.
        env.savedLocaleFile = QDir(m_home.path()).filePath("locale.json");
        return env;
    }

    test_support::TempHome m_home;
    std::shared_ptr<test_support::FakeWindowManager> m_windowManager;
    std::shared_ptr<test_support::FakeKeepAwake> m_keepAwake;
};

TEST_F(AppMainTest, TitleBarRunSetsUpNothing)
{
    const auto outcome = awaitTask(app::runMain({ "web_view_title_bar", "7", "32" }, environment()), "runMain");
    EXPECT_EQ(outcome, app::MainOutcome::titleBarRun);
    EXPECT_EQ(m_windowManager->initialized, 0);
    EXPECT_TRUE(m_windowManager->options.empty());
    EXPECT_TRUE(m_keepAwake->calls.empty());
    // Nothing was registered, and no running app was created, for the title-bar branch.
    EXPECT_TRUE(ServiceLocator::instance().empty());
    EXPECT_EQ(app::runningApp(), nullptr);
}

TEST_F(AppMainTest, StartsWithFixedWindowAndRegistersConfigFirst)
{
    // A title-bar marker without an integer id is an ordinary start.
    const auto outcome = awaitTask(app::runMain({ "web_view_title_bar", "seven" }, environment()), "runMain");
    EXPECT_EQ(outcome, app::MainOutcome::started);

    ASSERT_EQ(m_windowManager->options.size(), 1u);
    const auto& options = m_windowManager->options.front();
    EXPECT_EQ(options.title,
        QStringLiteral("Vandrel Capture " VANDREL_VERSION " ") + AppConfig::shared()->flavorShowingName());
    EXPECT_EQ(options.size, QSize(960, 540));
    EXPECT_EQ(options.minimumSize, QSize(960, 540));
    EXPECT_EQ(options.maximumSize, QSize(960, 540));
    EXPECT_TRUE(options.center);

    // Shown and focused only once the window manager says it is ready.
    EXPECT_EQ(m_windowManager->shown, 0);
    // The fake keeps the ready callback runMain gave it; calling it here plays the window
    // manager's ready notification.
    ASSERT_TRUE(m_windowManager->ready);
    m_windowManager->ready();
    EXPECT_EQ(m_windowManager->shown, 1);
    EXPECT_EQ(m_windowManager->focused, 1);

    // Keep-awake is asked exactly once, to turn on.
    EXPECT_EQ(m_keepAwake->calls, std::vector<bool> { true });
    const auto& order = ServiceLocator::instance().registrationOrder();
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), std::type_index(typeid(AppConfig)));
    EXPECT_EQ(services::locate<AppConfig>(), AppConfig::shared());
    EXPECT_NE(app::runningApp(), nullptr);
}

TEST_F(AppMainTest, ShutDownReleasesTheRootViewAndEveryService)
{
    ASSERT_EQ(awaitTask(app::runMain({}, environment()), "runMain"), app::MainOutcome::started);
    // A weak_ptr holds no ownership, so its expiry below shows that no shared owner of the monitor
    // remains after shutDown.
    std::weak_ptr<services::NetworkMonitor> monitor = services::locate<services::NetworkMonitor>();
    app::shutDown();
    EXPECT_EQ(app::runningApp(), nullptr);
    EXPECT_TRUE(ServiceLocator::instance().empty());
    EXPECT_TRUE(monitor.expired());
}

} // namespace
