#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace vandrel::platform {
class KeepAwake;
class WindowManager;
} // namespace vandrel::platform

namespace vandrel::services {
class FlavorConfiguration;
}

namespace vandrel::app {

class VandrelApp;

// What start-up reaches outside the application; tests substitute their own.
struct MainEnvironment {
    std::shared_ptr<platform::WindowManager> windowManager;
    std::shared_ptr<platform::KeepAwake> keepAwake;
    std::function<std::shared_ptr<const services::FlavorConfiguration>()> loadConfiguration;
    QStringList translationRoots;
    QString savedLocaleFile;

    // The program's own: the host window, the session bus, the embedded configuration.
    static MainEnvironment forProgram();
};

enum class MainOutcome { titleBarRun, started };

// The application's start-up. Returns when start-up is done; the root view keeps running.
// Throws when a step fails (a configuration value missing or malformed among them).
QCoro::Task<MainOutcome> runMain(QStringList arguments, MainEnvironment environment);

// The embedded configuration of the build flavour; a Dev build may be pointed at another file with
// VANDREL_CONFIG_FILE (tests and the run command aim it at the local stand-in of the service).
std::shared_ptr<const services::FlavorConfiguration> loadFlavorConfiguration();

// The root view built by the last successful start-up (null before and after shutDown).
VandrelApp* runningApp();

// Releases the root view, then the services, the last registered first, while the application
// object still exists. Start-up connects it to the application's aboutToQuit.
void shutDown();

} // namespace vandrel::app
