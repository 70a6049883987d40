#pragma once

#include "app/services/model/update_progress.h"
#include "app/services/utility/value_notifier.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace vandrel::platform {
class UrlLauncher;
}

namespace vandrel::services {
class AllRepository;
class ApiScanner;
class AppConfig;
class AuthHandler;
class ConfigApi;
class NetworkMonitor;
} // namespace vandrel::services

namespace vandrel::screens {

enum class SplashOutcome {
    // Too old a build: the new-version dialog holds the application.
    blocked,
    home,
    login,
    // A stored session could not be checked because the service did not answer; nothing was
    // discarded and the user may try again.
    offline,
};

// What the start-up reaches outside the services; tests substitute their own.
struct SplashPlatform {
    QString buildNumber;
    std::shared_ptr<platform::UrlLauncher> urlLauncher;
    std::function<void(int exitCode)> exitProcess;

    static SplashPlatform forProgram();
};

// The logic of the splash page: the start-up sequence and the mandatory update.
class SplashState {
public:
    using ProgressNotifier = services::ValueNotifier<services::UpdateProgress>;
    using ProgressDialogOpener = std::function<void(std::shared_ptr<ProgressNotifier>)>;

    // The scanner asks whether the service answers before a stored session is thrown away; without
    // one the state makes its own on first use (the troubleshooting dialog's shared one can be
    // cancelled by that dialog).
    explicit SplashState(SplashPlatform platform, std::shared_ptr<services::ApiScanner> scanner = nullptr);
    ~SplashState();

    // Minimum build, subsystem locales, network monitor, session, then where to go. Never throws:
    // whatever fails on the way counts as that step's failure.
    QCoro::Task<SplashOutcome> startUp();
    // The stored session's refresh and the repositories; run again when the user retries after
    // `offline`.
    QCoro::Task<SplashOutcome> restoreSession();
    // One run of the update: free space, download, open the archive, end the process.
    QCoro::Task<void> updatePress();

    // The page opens each update run's progress dialog through this.
    void setProgressDialogOpener(ProgressDialogOpener opener) { m_openProgressDialog = std::move(opener); }

private:
    QCoro::Task<SplashOutcome> discardSession();
    QCoro::Task<bool> serviceReachable();

    services::AppConfig& appConfig();
    services::NetworkMonitor& networkMonitor();
    services::ConfigApi& configApi();
    services::AuthHandler& authHandler();

    SplashPlatform m_platform;
    ProgressDialogOpener m_openProgressDialog;
    std::shared_ptr<services::AppConfig> m_appConfig;
    std::shared_ptr<services::NetworkMonitor> m_networkMonitor;
    std::shared_ptr<services::ConfigApi> m_configApi;
    std::shared_ptr<services::AuthHandler> m_authHandler;
    std::shared_ptr<services::AllRepository> m_allRepository;
    std::shared_ptr<services::ApiScanner> m_scanner;
    // Alive while this object is; coroutines check it after every wait.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vandrel::screens
