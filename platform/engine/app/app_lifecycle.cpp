/*
 * Holds one process-wide lifecycle state and passes each change to the registered observers,
 * whether the application feeds it in or Qt reports it. followPlatform() connects to the
 * application's state changes and to aboutToQuit, and installs an event filter on the application
 * object, which also sees window-state changes of every window. Each platform report is mapped by
 * platformState() and reached by followTo(), which adds an inactive step when the application
 * comes into view or leaves it.
 */
#include "platform/engine/app/app_lifecycle.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <functional>

namespace vandrel::engine {

namespace {

// Tells the lifecycle when any window is minimised or restored.
class WindowStateWatcher : public QObject {
public:
    // Parented to the application, so it goes away with it.
    WindowStateWatcher(QObject* parent, std::function<void()> changed)
        : QObject(parent)
        , m_changed(std::move(changed))
    {
    }

protected:
    // Never consumes an event: it only reacts and lets the event go on.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange) {
            // Fires for any window, without checking which one.
            m_changed();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_changed;
};

// Minimised means no shown window is left in view.
bool allWindowsMinimised()
{
    // Tooltips, popups and hidden windows are skipped; with only those open, the application is
    // not counted as minimised.
    bool anyShown = false;
    for (auto* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible() || window->type() == Qt::ToolTip || window->type() == Qt::Popup) {
            continue;
        }
        anyShown = true;
        if (!(window->windowStates() & Qt::WindowMinimized)) {
            return false;
        }
    }
    return anyShown;
}

// Resumed and inactive are in view; hidden, paused and detached are not.
bool inView(AppLifecycleState state)
{
    return state == AppLifecycleState::resumed || state == AppLifecycleState::inactive;
}

} // namespace

AppLifecycle& AppLifecycle::instance()
{
    static AppLifecycle lifecycle;
    return lifecycle;
}

void AppLifecycle::addObserver(AppLifecycleObserver* observer)
{
    // Null pointers and duplicates are ignored, so an observer is called at most once per change.
    if (observer != nullptr && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end()) {
        m_observers.push_back(observer);
    }
}

void AppLifecycle::removeObserver(AppLifecycleObserver* observer)
{
    std::erase(m_observers, observer);
}

void AppLifecycle::handleAppLifecycleStateChanged(AppLifecycleState state)
{
    // Also stops the inactive step in followTo() from being sent twice.
    if (state == m_state) {
        return;
    }
    m_state = state;
    // Over a copy: an observer may remove itself; one removed meanwhile is not called.
    const auto observers = m_observers;
    for (auto* observer : observers) {
        if (std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end()) {
            observer->didChangeAppLifecycleState(state);
        }
    }
}

// Suspension wins over minimising. Example: ApplicationInactive with every shown window minimised
// gives hidden; ApplicationActive with one window in view gives resumed.
AppLifecycleState AppLifecycle::platformState(Qt::ApplicationState state, bool minimised)
{
    if (state == Qt::ApplicationSuspended) {
        return AppLifecycleState::paused;
    }
    if (minimised || state == Qt::ApplicationHidden) {
        return AppLifecycleState::hidden;
    }
    return state == Qt::ApplicationActive ? AppLifecycleState::resumed : AppLifecycleState::inactive;
}

void AppLifecycle::followTo(AppLifecycleState target)
{
    // Once detached, platform reports are ignored; only handleAppLifecycleStateChanged() can still
    // move the state.
    if (target == m_state || m_state == AppLifecycleState::detached) {
        return;
    }
    // Example: resumed to hidden sends inactive, then hidden. Inactive to hidden, and hidden to
    // paused, go straight there.
    if (inView(m_state) != inView(target) && m_state != AppLifecycleState::inactive
        && target != AppLifecycleState::inactive) {
        handleAppLifecycleStateChanged(AppLifecycleState::inactive);
    }
    handleAppLifecycleStateChanged(target);
}

void AppLifecycle::updateFromPlatform()
{
    followTo(platformState(QGuiApplication::applicationState(), allWindowsMinimised()));
}

void AppLifecycle::followPlatform()
{
    // Fails on an application object that is not a QGuiApplication, and then nothing is followed.
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application == nullptr || m_platformConnection != nullptr) {
        return;
    }
    // The watcher is also the context of both connections, so they end when it is destroyed.
    m_platformConnection = new WindowStateWatcher(application, [this] { updateFromPlatform(); });
    application->installEventFilter(m_platformConnection);
    QObject::connect(application, &QGuiApplication::applicationStateChanged, m_platformConnection,
        [this](Qt::ApplicationState) { updateFromPlatform(); });
    // Quitting goes straight to detached, without the inactive step.
    QObject::connect(application, &QCoreApplication::aboutToQuit, m_platformConnection,
        [this] { handleAppLifecycleStateChanged(AppLifecycleState::detached); });
    // Lets a later call follow a new application object once this one's watcher is destroyed.
    QObject::connect(m_platformConnection, &QObject::destroyed, [this] { m_platformConnection = nullptr; });
}

} // namespace vandrel::engine
