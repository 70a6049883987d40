#include "app/app_main.h"

#include "app/plugins/sso_bridge/sso_bridge_utils.h"
#include "app/services/api/vandrel_api.h"
#include "app/services/auth/cloud_platform_options.h"
#include "app/services/config/app_config.h"
#include "app/services/config/flavor_configuration.h"
#include "app/services/localization/localization.h"
#include "app/services/locator/service_locator.h"
#include "app/vandrel_app.h"
#include "platform/cloud/firebase_app.h"
#include "platform/engine/app/app_lifecycle.h"
#include "platform/plugins/keep_awake/dbus_keep_awake.h"
#include "platform/plugins/package_info/package_info.h"
#include "platform/plugins/window_manager/host_window.h"
#include "platform/plugins/window_manager/qt_window_manager.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

namespace vandrel::app {

using services::AppConfig;
using services::AppCountry;
using services::AppEnvironment;
using services::AppLocale;
using services::FlavorConfiguration;
using services::Localization;

namespace {

std::unique_ptr<VandrelApp> g_app;

// The cloud platform's options of the environment; reading them here makes a Global build with an
// incomplete configuration stop at start rather than at the first upload.
void initializeCloudPlatform(const AppConfig& config)
{
    if (config.appCountry() != AppCountry::Global) {
        return;
    }
    platform::cloud::FirebaseApp::initializeApp(services::cloudPlatformOptions(config.configuration()));
}

} // namespace

std::shared_ptr<const FlavorConfiguration> loadFlavorConfiguration()
{
    const auto override = qEnvironmentVariable("VANDREL_CONFIG_FILE");
    if (!override.isEmpty() && AppConfig::shared()->appEnvironment() == AppEnvironment::Dev) {
        return FlavorConfiguration::load(override);
    }
    return FlavorConfiguration::load(QStringLiteral(":/config/" VANDREL_FLAVOR ".json"));
}

MainEnvironment MainEnvironment::forProgram()
{
    MainEnvironment environment;
    environment.windowManager = std::make_shared<platform::QtWindowManager>();
    environment.keepAwake = std::make_shared<platform::DBusKeepAwake>();
    environment.loadConfiguration = &loadFlavorConfiguration;
    environment.translationRoots = {
        QStringLiteral(":/assets/translations"),
        QStringLiteral(":/packages/vandrel_capture_video_editor2/assets/translations"),
    };
    environment.savedLocaleFile = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                                      .filePath(QStringLiteral("locale.json"));
    return environment;
}

VandrelApp* runningApp()
{
    return g_app.get();
}

void shutDown()
{
    g_app.reset();
    services::ServiceLocator::instance().reset();
}

QCoro::Task<MainOutcome> runMain(QStringList arguments, MainEnvironment environment)
{
    // 1. The toolkit's bindings: the host created the application object.
    if (QApplication::instance() == nullptr) {
        throw std::logic_error("the application library was started without a QApplication");
    }

    // 2. The single-sign-on web view's title bar is a run of its own.
    if (app_plugins::SsoBridgeUtils::runDesktopWebViewTitleBarWidget(arguments)) {
        co_return MainOutcome::titleBarRun;
    }

    const auto config = AppConfig::shared();
    if (!config->hasConfiguration()) {
        config->setConfiguration(environment.loadConfiguration());
    }
    // The service catalogue is read by every REST client; a gap in it stops start-up here.
    for (const auto api : services::kAllVandrelApis) {
        services::getUrl(api, *config);
        services::hiddenInTroubleshooting(api, *config);
    }

    // 3. Window manager and package information.
    co_await environment.windowManager->ensureInitialized();
    const auto package = platform::PackageInfo::fromPlatform();

    // 4-5. The fixed-size, centred window; shown and focused once ready, not awaited.
    const QString title
        = QStringLiteral("Vandrel Capture ") + package.version + QLatin1Char(' ') + config->flavorShowingName();
    platform::WindowOptions options;
    options.size = QSize(960, 540);
    options.minimumSize = QSize(960, 540);
    options.maximumSize = QSize(960, 540);
    options.center = true;
    options.title = title;
    std::weak_ptr<platform::WindowManager> windowManager = environment.windowManager;
    environment.windowManager->waitUntilReadyToShow(options, [windowManager] {
        if (auto manager = windowManager.lock()) {
            manager->show();
            manager->focus();
        }
    });

    // 6. Localisation restores the saved UI locale; the region's start locale applies only
    // while none is saved.
    const AppLocale startLocale = config->appCountry() == AppCountry::Global
        ? AppLocale { QStringLiteral("en"), {} }
        : AppLocale { QStringLiteral("zh"), QStringLiteral("CN") };
    Localization::instance().initialize({ AppConfig::supportedLocales(), environment.translationRoots,
        AppLocale { QStringLiteral("en"), {} }, startLocale, environment.savedLocaleFile });

    // 7. A desktop window has no orientation to lock: portrait-up is the only one it has.

    // 8. Awake for the life of the process.
    environment.keepAwake->enable(true);

    // 9. The cloud platform, Global region only.
    initializeCloudPlatform(*config);

    // 10. Registrations, then the root view.
    g_app = std::make_unique<VandrelApp>(config);
    // Screens observe the lifecycle from their start; the platform feeds it from here on.
    engine::AppLifecycle::instance().followPlatform();
    // Left to static destruction, the services would outlive the application object they use.
    static const bool releasedAtExit = [] {
        QObject::connect(
            QCoreApplication::instance(), &QCoreApplication::aboutToQuit, QCoreApplication::instance(), &shutDown);
        return true;
    }();
    Q_UNUSED(releasedAtExit);
    auto* root = g_app->build();
    if (!platform::attachToRootView(root)) {
        // No host window (a test run): the root stays a window of its own, hidden.
        root->setObjectName(QStringLiteral("vandrel_app_root"));
    }
    co_return MainOutcome::started;
}

} // namespace vandrel::app
