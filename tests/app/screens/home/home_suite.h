#pragma once

#include "tests/support/localcloud_process.h"
#include "tests/support/temp_home.h"

#include "app/services/auth/auth_handler.h"
#include "app/services/config/app_config.h"
#include "app/services/config/flavor_configuration.h"
#include "app/services/localization/localization.h"
#include "app/services/locator/service_locator.h"
#include "app/services/network/network_monitor.h"
#include "app/services/repository/all_repository.h"
#include "app/services/repository/config_repository.h"
#include "app/services/repository/profile_repository.h"
#include "app/services/repository/workspace_group_repository.h"
#include "app/services/upload/task_repository.h"
#include "app/vandrel_app.h"
#include "platform/engine/app/app_lifecycle.h"
#include "platform/engine/navigation/navigator.h"
#include "tests/support/await_task.h"

#include <QCoroTask>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace vandrel::home_test {

using Json = nlohmann::ordered_json;

// One home folder and one localcloud for the whole program: the cloud platform's app, like the
// program's, is made once per process and keeps the first address it was given.
class SharedCloud : public testing::Environment {
public:
    void SetUp() override
    {
        home = new test_support::TempHome();
        cloud = new test_support::LocalcloudProcess();
    }
    void TearDown() override
    {
        delete cloud;
        cloud = nullptr;
        delete home;
        home = nullptr;
    }
    static inline test_support::TempHome* home = nullptr;
    static inline test_support::LocalcloudProcess* cloud = nullptr;
};

// The application's services wired as at start-up against the shared localcloud, a window with
// the application's navigator, and the project's English texts. Each test starts signed out with a
// reset localcloud.
class HomeSuite : public testing::Test {
protected:
    static test_support::LocalcloudProcess& cloud() { return *SharedCloud::cloud; }

    void SetUp() override
    {
        cloud().reset();
        useEnglish();
        auto& locator = services::ServiceLocator::instance();
        locator.reset();
        config = std::make_shared<services::AppConfig>(QStringLiteral("GlobalDev"));
        config->setConfiguration(services::FlavorConfiguration::load(cloud().flavorConfigPath("GlobalDev")));
        app::VandrelApp::registerServices(locator, config);
        vandrel::test_support::awaitTask(services::locate<services::AuthHandler>()->initialize(), "initialize");
        vandrel::test_support::awaitTask(services::locate<services::NetworkMonitor>()->initialize(), "initialize");
        engine::AppLifecycle::instance().handleAppLifecycleStateChanged(engine::AppLifecycleState::resumed);

        navigator = new engine::Navigator;
        navigator->resize(960, 540);
        engine::Navigator::setRoot(navigator);
        navigator->pushRoute(new QWidget);
        navigator->show();
    }

    void TearDown() override
    {
        // Leave no session and no stored queue behind for the next test's restore.
        vandrel::test_support::awaitTask(allRepositories().dispose(), "dispose");
        auto auth = services::locate<services::AuthHandler>();
        if (auth->isSignedIn()) {
            vandrel::test_support::awaitTask(auth->signOut(), "signOut");
        }
        engine::Navigator::setRoot(nullptr);
        delete navigator;
        QTest::qWait(1);
        services::ServiceLocator::instance().reset();
    }

    static void useEnglish()
    {
        const QString root = qEnvironmentVariable("VANDREL_SOURCE_DIR") + QStringLiteral("/assets/translations");
        services::Localization::instance().initialize({ services::AppConfig::supportedLocales(), { root },
            { QStringLiteral("en"), {} }, { QStringLiteral("en"), {} }, {} });
    }

    // Signs in and loads the user's repositories, as the sign-in pages do before home.
    void signIn(const test_support::LocalcloudProcess::Account& account)
    {
        using namespace services;
        const auto result = vandrel::test_support::awaitTask(
            locate<AuthHandler>()->signInWithEmailAndPassword(account.email, account.password),
            "signInWithEmailAndPassword");
        ASSERT_EQ(result, AuthHandlerSignInResult::success);
        ASSERT_TRUE(vandrel::test_support::awaitTask(allRepositories().initialize(), "initialize"));
    }

    static services::AllRepository allRepositories()
    {
        using namespace services;
        return AllRepository(AllRepository::taskQueueOf(locate<TaskRepository>()), locate<ProfileRepository>(),
            locate<ConfigRepository>(), locate<WorkspaceGroupRepository>());
    }

    // Requests localcloud received under the path.
    static std::size_t requestCount(const QString& path) { return cloud().receivedRequests(path).size(); }
    static bool waitForRequest(const QString& path, int timeoutMs = 10000)
    {
        return QTest::qWaitFor([&] { return requestCount(path) > 0; }, timeoutMs);
    }

    template <typename T = QWidget> T* find(const QString& name) const { return navigator->findChild<T*>(name); }
    QString currentPageName() const
    {
        return navigator->currentPage() != nullptr ? navigator->currentPage()->objectName() : QString();
    }
    // The e-mail login page shown alone after a logout; true when it opened with the logged-out notice.
    bool waitForLoginPage() const
    {
        return QTest::qWaitFor([&] { return find("login_email_page") != nullptr; }, 15000);
    }
    // The page opens its notice in a turn of the event loop queued when it was made: a turn queued
    // after the page is there runs after that one, and by then the notice is open or never will be.
    bool loggedOutNoticeShown() const
    {
        bool turned = false;
        QTimer::singleShot(0, navigator, [&turned] { turned = true; });
        EXPECT_TRUE(QTest::qWaitFor([&turned] { return turned; }, 5000));
        return find("auto_logout_dialog") != nullptr;
    }
    bool waitForPage(const QString& name, int timeoutMs = 15000) const
    {
        return QTest::qWaitFor([&] { return currentPageName() == name; }, timeoutMs);
    }

    static QString homePath() { return SharedCloud::home->path(); }
    std::shared_ptr<services::AppConfig> config;
    engine::Navigator* navigator = nullptr;
};

} // namespace vandrel::home_test
