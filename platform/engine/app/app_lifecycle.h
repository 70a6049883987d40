#pragma once

#include <QObject>

#include <vector>

namespace vandrel::engine {

enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

class AppLifecycleObserver {
public:
    virtual ~AppLifecycleObserver() = default;
    virtual void didChangeAppLifecycleState(AppLifecycleState state) = 0;
};

// The application's lifecycle as the UI toolkit dispatches it: the platform's changes (the
// application's activation) and changes fed by the application itself reach every observer.
class AppLifecycle {
public:
    static AppLifecycle& instance();

    AppLifecycleState state() const { return m_state; }
    void addObserver(AppLifecycleObserver* observer);
    void removeObserver(AppLifecycleObserver* observer);
    // Dispatches a change as if the platform had reported it; an unchanged state is not dispatched.
    void handleAppLifecycleStateChanged(AppLifecycleState state);

    // Follows the application's activation from now on (the engine's view does this).
    void followPlatform();

private:
    AppLifecycle() = default;

    AppLifecycleState m_state = AppLifecycleState::resumed;
    std::vector<AppLifecycleObserver*> m_observers;
    QObject* m_platformConnection = nullptr;
};

} // namespace vandrel::engine
