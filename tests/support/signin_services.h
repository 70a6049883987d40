/*
 * Builds a fixture that empties the global service locator and prepares English localization and
 * an AppConfig for the given flavor. It then registers fakes for each service the sign-in screens
 * look up. The fakes are public members, so a test can script or inspect them after construction.
 * The destructor empties the locator again so the next test starts clean.
 */
#pragma once

#include "app/services/config/app_config.h"
#include "app/services/config/flavor_configuration.h"
#include "app/services/localization/localization.h"
#include "app/services/locator/service_locator.h"
#include "app/services/upload/permanent_task_repository.h"
#include "tests/support/fakes/fake_local_storage.h"
#include "tests/support/fakes/signin_fakes.h"

#include <QFile>

namespace vandrel::test_support {

// The services the sign-in screens look up, as fakes, registered in a fresh locator.
struct SigninServices {
    explicit SigninServices(const QString& flavor = QStringLiteral("GlobalDev"))
    {
        auto& locator = services::ServiceLocator::instance();
        // Clearing first drops registrations left by any earlier fixture or test.
        locator.reset();
        const QString source = qEnvironmentVariable("VANDREL_SOURCE_DIR");
        services::Localization::instance().initialize({ services::AppConfig::supportedLocales(),
            { source + QStringLiteral("/assets/translations") }, services::AppLocale { QStringLiteral("en"), {} },
            services::AppLocale { QStringLiteral("en"), {} }, QString() });
        config = std::make_shared<services::AppConfig>(flavor);
        // Flavors starting with China read ChinaDev.json and all others GlobalDev.json: "ChinaDev"
        // loads ChinaDev, "GlobalDev" loads GlobalDev.
        const QString file
            = flavor.startsWith(QLatin1String("China")) ? QStringLiteral("ChinaDev") : QStringLiteral("GlobalDev");
        // Every host on a port where nothing listens: these suites never reach a service.
        QFile text(source + QStringLiteral("/config/") + file + ".json");
        text.open(QIODevice::ReadOnly);
        config->setConfiguration(services::FlavorConfiguration::fromText(
            text.readAll().replace("127.0.0.1:47800", "127.0.0.1:9"), text.fileName()));
        // The task repository is a real PermanentTaskRepository built over a FakeLocalStorage.
        tasks = std::make_shared<services::PermanentTaskRepository>(std::make_shared<FakeLocalStorage>());
        locator.registerSingleton<services::AppConfig>(config);
        locator.registerSingleton<services::AuthApi>(authApi);
        locator.registerSingleton<services::ConfigApi>(configApi);
        locator.registerSingleton<services::ActivityApi>(activityApi);
        locator.registerSingleton<services::NetworkMonitor>(network);
        locator.registerSingleton<services::SsoGuard>(ssoGuard);
        locator.registerSingleton<services::AuthHandler>(auth);
        // The three repository fakes share one journal, so a test reads all their calls from a
        // single place.
        locator.registerSingleton<services::ProfileRepository>(std::make_shared<FakeProfileRepo>(journal));
        locator.registerSingleton<services::WorkspaceGroupRepository>(
            std::make_shared<FakeWorkspaceGroupRepo>(journal));
        locator.registerSingleton<services::ConfigRepository>(std::make_shared<FakeConfigRepo>(journal));
        locator.registerSingleton<services::TaskRepository>(tasks);
    }
    ~SigninServices() { services::ServiceLocator::instance().reset(); }

    std::shared_ptr<services::AppConfig> config;
    // Default member initializers run before the constructor body, so these fakes already exist
    // when registered there; config and tasks are only set in the body.
    std::shared_ptr<FakeAuthApi> authApi = std::make_shared<FakeAuthApi>();
    std::shared_ptr<FakeMinimumConfigApi> configApi = std::make_shared<FakeMinimumConfigApi>();
    std::shared_ptr<FakeActivityApi> activityApi = std::make_shared<FakeActivityApi>();
    std::shared_ptr<FakeNetworkMonitor> network = std::make_shared<FakeNetworkMonitor>();
    std::shared_ptr<FakeSsoGuard> ssoGuard = std::make_shared<FakeSsoGuard>();
    std::shared_ptr<ScriptedAuthHandler> auth = std::make_shared<ScriptedAuthHandler>();
    std::shared_ptr<RepositoryJournal> journal = std::make_shared<RepositoryJournal>();
    std::shared_ptr<services::PermanentTaskRepository> tasks;
};

} // namespace vandrel::test_support
