/*
 * Implements the start-up and mandatory-update logic. Each service accessor locates its service on
 * first use and caches it. startUp checks the build against the service's minimum, applies
 * subsystem locales and initialises network monitoring and auth. It then restores a stored
 * session, or waits one second and picks login. restoreSession refreshes the session and loads the
 * repositories. It reports offline when the service does not answer, and otherwise discards the
 * session on failure. updatePress runs one update: space check, download with progress, opening
 * the archive, exit. Every coroutine that reads m_alive copies a weak_ptr to it first and returns
 * early once it has expired.
 */
#include "app/screens/splash/splash_state.h"

#include "app/plugins/storage_utility/storage_utility.h"
#include "app/screens/locate_all_repository.h"
#include "app/screens/subsystem_locales.h"
#include "app/services/api/api_scanner.h"
#include "app/services/api/config_api.h"
#include "app/services/auth/auth_handler.h"
#include "app/services/config/app_config.h"
#include "app/services/localization/localization.h"
#include "app/services/locator/service_locator.h"
#include "app/services/network/network_monitor.h"
#include "platform/plugins/package_info/package_info.h"
#include "platform/plugins/url_launcher/qt_url_launcher.h"
#include "platform/plugins/url_launcher/url_launcher.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QTimer>
#include <QUrl>

namespace vandrel::screens {

using namespace services;

namespace {

// One GiB, compared in MiB at 615.
constexpr double kRequiredFreeMiB = 1024.0;

} // namespace

SplashPlatform SplashPlatform::forProgram()
{
    SplashPlatform platform;
    // Kept as text and parsed in startUp.
    platform.buildNumber = platform::PackageInfo::fromPlatform().buildNumber;
    platform.urlLauncher = std::make_shared<platform::QtUrlLauncher>();
    // The host returns the event loop's code as the program's.
    platform.exitProcess = [](int exitCode) { QCoreApplication::exit(exitCode); };
    return platform;
}

SplashState::SplashState(SplashPlatform platform, std::shared_ptr<ApiScanner> scanner)
    : m_platform(std::move(platform))
    , m_scanner(std::move(scanner))
{
}

SplashState::~SplashState() = default;

// The first call locates the service and the others reuse it; the next three accessors work the
// same way.
AppConfig& SplashState::appConfig()
{
    if (!m_appConfig) {
        m_appConfig = locate<AppConfig>();
    }
    return *m_appConfig;
}

NetworkMonitor& SplashState::networkMonitor()
{
    if (!m_networkMonitor) {
        m_networkMonitor = locate<NetworkMonitor>();
    }
    return *m_networkMonitor;
}

ConfigApi& SplashState::configApi()
{
    if (!m_configApi) {
        m_configApi = locate<ConfigApi>();
    }
    return *m_configApi;
}

AuthHandler& SplashState::authHandler()
{
    if (!m_authHandler) {
        m_authHandler = locate<AuthHandler>();
    }
    return *m_authHandler;
}

QCoro::Task<SplashOutcome> SplashState::startUp()
{
    // m_alive dies with this object, so the copy in the frame tells after each wait whether
    // members may still be touched.
    const std::weak_ptr<bool> alive = m_alive;
    try {
        bool parsed = false;
        const qint64 buildNumber = m_platform.buildNumber.toLongLong(&parsed);
        // A missing minimum becomes 0. Example: in Prod, build 1200 against minimum 1300 returns
        // blocked. A build string that does not parse, or any non-Prod environment, passes.
        const qint64 minimum = (co_await configApi().getMinimumVersionNumber()).value_or(0);
        if (alive.expired()) {
            co_return SplashOutcome::login;
        }
        // Development builds always run, so they can be tried against any service.
        if (parsed && buildNumber < minimum && appConfig().appEnvironment() == AppEnvironment::Prod) {
            co_return SplashOutcome::blocked;
        }

        // Locales are applied only once the build has been allowed.
        applySubsystemLocales(Localization::instance().currentLocale());

        co_await networkMonitor().initialize();
        if (alive.expired()) {
            co_return SplashOutcome::login;
        }
        co_await authHandler().initialize();
        if (alive.expired()) {
            co_return SplashOutcome::login;
        }
    } catch (...) {
        // A step that throws has failed; the login page is where a failed start-up ends.
        co_return SplashOutcome::login;
    }

    // A signed-in user goes on to restoreSession and gets its outcome; others see the splash for
    // one more second before login.
    if (authHandler().isSignedIn()) {
        co_return co_await restoreSession();
    }
    QTimer pause;
    pause.setSingleShot(true);
    pause.start(std::chrono::seconds(1));
    co_await pause;
    co_return SplashOutcome::login;
}

QCoro::Task<SplashOutcome> SplashState::restoreSession()
{
    const std::weak_ptr<bool> alive = m_alive;
    try {
        const auto refresh = co_await authHandler().refreshSession();
        if (alive.expired()) {
            co_return SplashOutcome::login;
        }
        // The service did not answer: the session is kept and the page offers a retry.
        if (refresh == AuthRefreshResult::unreachable) {
            co_return SplashOutcome::offline;
        }
        if (refresh == AuthRefreshResult::refreshed) {
            // Located once and reused when the user retries after offline.
            if (!m_allRepository) {
                m_allRepository = locateAllRepository();
            }
            const bool loaded = co_await m_allRepository->initialize();
            if (alive.expired()) {
                co_return SplashOutcome::login;
            }
            // Any refresh result other than refreshed or unreachable skips this block and falls
            // through to discardSession.
            if (loaded) {
                co_return SplashOutcome::home;
            }
            // Disposing would clear the upload queue with its files: only a service that answered
            // may cost the user the recordings still waiting for upload.
            const bool reachable = co_await serviceReachable();
            if (alive.expired()) {
                co_return SplashOutcome::login;
            }
            if (!reachable) {
                co_return SplashOutcome::offline;
            }
        }
    } catch (...) {
        // Counts as a failed restore, below.
    }
    if (alive.expired()) {
        co_return SplashOutcome::login;
    }
    // Reached for an unusable refresh result, for a failed load while the service answered, and
    // for any exception.
    co_return co_await discardSession();
}

// Clears the repositories and signs out; every path ends on login.
QCoro::Task<SplashOutcome> SplashState::discardSession()
{
    try {
        if (!m_allRepository) {
            m_allRepository = locateAllRepository();
        }
        co_await m_allRepository->dispose();
        co_await authHandler().signOut();
    } catch (...) {
        // The login page comes next whatever the clean-up said.
    }
    co_return SplashOutcome::login;
}

// True only when both scans succeed; the public scan runs only if the api scan did.
QCoro::Task<bool> SplashState::serviceReachable()
{
    if (!m_scanner) {
        // Reuses the cached AppConfig if one was located, and otherwise locates one without
        // caching it.
        m_scanner = std::make_shared<ApiScanner>(m_appConfig ? m_appConfig : locate<AppConfig>());
    }
    // The frame keeps the scanner: this state may be gone when a scan returns.
    const auto scanner = m_scanner;
    const auto api = co_await scanner->scan(VandrelApi::api);
    if (!api.ok) {
        co_return false;
    }
    const auto settings = co_await scanner->scan(VandrelApi::public_);
    co_return settings.ok;
}

QCoro::Task<void> SplashState::updatePress()
{
    const std::weak_ptr<bool> alive = m_alive;
    // Each run has its own notifier, starting in the prepare state, and the dialog opens before
    // the first wait.
    auto notifier = std::make_shared<ProgressNotifier>(UpdateProgress::prepare());
    if (m_openProgressDialog) {
        m_openProgressDialog(notifier);
    }
    const QString manualUrl = configApi().downloadMinimumVersionUrl();
    // Reports an error code and its translated message together with the manual download URL.
    const auto fail = [&](int code, const char* key) {
        notifier->setValue(UpdateProgress::errorOf(manualUrl, AppError { code, translate(QString::fromLatin1(key)) }));
    };

    qint64 freeBytes = 0;
    try {
        freeBytes = co_await app_plugins::storage_utility::getFreeBytes();
    } catch (...) {
        // Unknown free space counts as a full volume.
        freeBytes = 0;
    }
    // Also stops once the notifier is disposed, since nothing is left to show progress on.
    if (alive.expired() || notifier->isDisposed()) {
        co_return;
    }
    // Example: 800 MiB free is 838,860,800 bytes; divided twice by 1024 that gives 800, below
    // 1024, so error 800.
    if (double(freeBytes) / 1024.0 / 1024.0 < kRequiredFreeMiB) {
        fail(800, "error_800_update_failed_disk_space");
        co_return;
    }

    std::optional<QString> archive;
    try {
        const std::weak_ptr<ProgressNotifier> weakNotifier = notifier;
        // Holds the notifier weakly, so a late progress report after the run has released it does
        // nothing.
        ConfigApi::ProgressCallback onProgress = [weakNotifier](qint64 received, qint64 total) {
            if (auto target = weakNotifier.lock(); target && !target->isDisposed()) {
                target->setValue(UpdateProgress::downloadFile(received, total));
            }
        };
        archive = co_await configApi().downloadMinimumVersion(std::move(onProgress));
    } catch (...) {
        // A thrown download counts as no archive and ends in error 801.
        archive.reset();
    }
    if (alive.expired() || notifier->isDisposed()) {
        co_return;
    }
    if (!archive) {
        fail(801, "error_801_update_failed_network");
        co_return;
    }

    notifier->setValue(UpdateProgress::openFile());
    // The desktop's handler opens the archive; the program never runs what it downloaded.
    try {
        co_await m_platform.urlLauncher->launchUrl(QUrl::fromLocalFile(*archive));
    } catch (...) {
        // The process ends whatever the launch said.
    }
    // The exit step runs only when the platform supplies one.
    if (m_platform.exitProcess) {
        m_platform.exitProcess(0);
    }
}

} // namespace vandrel::screens
