/*
 * Checks how VandrelApp::registerServices fills the process-wide ServiceLocator from the GlobalDev
 * configuration. The first test reads the locator's registration order and expects its first
 * twelve entries in a fixed sequence: the configuration, ten API clients and the scanner. It also
 * expects the IP restriction interface to resolve to its RESTful implementation. The second test
 * registers fake local storage and a fake auth handler first, then picks the logger and three
 * repositories out of the full order and expects them in a fixed relative order. The fixture
 * resets the locator before and after each test, since its state outlives a single test.
 */
#include "tests/support/fakes/fake_auth_handler.h"
#include "tests/support/fakes/fake_local_storage.h"

#include "app/services/api/activity_api.h"
#include "app/services/api/api_scanner.h"
#include "app/services/api/auth_api.h"
#include "app/services/api/config_api.h"
#include "app/services/api/log_api.h"
#include "app/services/api/organization_setting_api.h"
#include "app/services/api/profile_api.h"
#include "app/services/api/restful_ip_restriction_api.h"
#include "app/services/api/sign_api.h"
#include "app/services/api/workflow_api.h"
#include "app/services/api/workspace_group_api.h"
#include "app/services/config/app_config.h"
#include "app/services/config/flavor_configuration.h"
#include "app/services/locator/service_locator.h"
#include "app/services/logger/cloud_logger.h"
#include "app/services/repository/config_repository.h"
#include "app/services/repository/profile_repository.h"
#include "app/services/repository/workspace_group_repository.h"
#include "app/vandrel_app.h"

#include <gtest/gtest.h>

#include <typeindex>

namespace vandrel::rest_test {
namespace {

using namespace services;

// Loads GlobalDev.json from the config folder below the directory named by VANDREL_SOURCE_DIR, so
// the test needs that variable pointing at the source tree.
std::shared_ptr<AppConfig> devConfig()
{
    auto config = std::make_shared<AppConfig>(QStringLiteral("GlobalDev"));
    config->setConfiguration(FlavorConfiguration::load(
        qEnvironmentVariable("VANDREL_SOURCE_DIR") + QStringLiteral("/config/GlobalDev.json")));
    return config;
}

class ServiceWiringTest : public testing::Test {
protected:
    void SetUp() override { ServiceLocator::instance().reset(); }
    void TearDown() override { ServiceLocator::instance().reset(); }
};

TEST_F(ServiceWiringTest, RestClientsFollowTheConfigurationInStartUpOrder)
{
    auto& locator = ServiceLocator::instance();
    app::VandrelApp::registerServices(locator, devConfig());
    const std::vector<std::type_index> expected = {
        typeid(AppConfig),
        typeid(AuthApi),
        typeid(ConfigApi),
        typeid(WorkspaceGroupApi),
        typeid(ProfileApi),
        typeid(SignApi),
        typeid(WorkflowApi),
        typeid(OrganizationSettingApi),
        typeid(LogApi),
        typeid(IpRestrictionApi),
        typeid(ActivityApi),
        typeid(ApiScanner),
    };
    const auto& order = locator.registrationOrder();
    // Checked first so that std::equal, which walks expected.size() entries of order, never reads
    // past its end; registrations after the twelfth are not compared.
    ASSERT_GE(order.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), order.begin()));
    // The interface registered for IP restriction must be the RESTful client, not just any
    // implementation of it.
    EXPECT_NE(std::dynamic_pointer_cast<RestfulIpRestrictionApi>(locator.get<IpRestrictionApi>()), nullptr);
}

// The logger and the repositories are built on the session and the store; registered after them
// they come in their own order, each holding the ones registered before.
TEST_F(ServiceWiringTest, LoggerAndRepositoriesFollowTheSessionAndStore)
{
    auto& locator = ServiceLocator::instance();
    locator.registerSingleton<LocalStorage>(std::make_shared<test_support::FakeLocalStorage>());
    locator.registerSingleton<AuthHandler>(std::make_shared<test_support::FakeAuthHandler>());
    app::VandrelApp::registerServices(locator, devConfig());

    // Keeps only the four types of interest in the order they were registered, skipping everything
    // registered between them.
    std::vector<std::type_index> tail;
    for (const auto& type : locator.registrationOrder()) {
        if (type == typeid(CloudLogger) || type == typeid(ProfileRepository) || type == typeid(WorkspaceGroupRepository)
            || type == typeid(ConfigRepository)) {
            tail.push_back(type);
        }
    }
    EXPECT_EQ(tail,
        (std::vector<std::type_index> { typeid(CloudLogger), typeid(ProfileRepository),
            typeid(WorkspaceGroupRepository), typeid(ConfigRepository) }));
}

} // namespace
} // namespace vandrel::rest_test
