#pragma once

#include <Qt>

#include <vector>

class QObject;

namespace vandrel::engine {

enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

class AppLifecycleObserver {
public:
    virtual ~AppLifecycleObserver() = default;
    virtual void didChangeAppLifecycleState(AppLifecycleState state) = 0;
};

// The application's lifecycle as the UI toolkit dispatches it: the platform's changes (the
// application's activation, its windows minimised or restored, the end of the process) and changes
// fed by the application itself reach every observer the same way.
class AppLifecycle {
public:
    static AppLifecycle& instance();

    AppLifecycleState state() const { return m_state; }
    void addObserver(AppLifecycleObserver* observer);
    void removeObserver(AppLifecycleObserver* observer);
    // Dispatches a change as if the platform had reported it; an unchanged state is not dispatched.
    void handleAppLifecycleStateChanged(AppLifecycleState state);

    // Follows the platform from now on; calling it again changes nothing.
    void followPlatform();

    // What the platform's report means: focus elsewhere is inactive (never paused), a minimised
    // window is hidden, a suspended application paused.
    static AppLifecycleState platformState(Qt::ApplicationState state, bool minimised);

private:
    AppLifecycle() = default;
    // Moves to the platform's state the way the toolkit does, through inactive when the
    // application comes back into view or leaves it.
    void followTo(AppLifecycleState target);
    void updateFromPlatform();

    AppLifecycleState m_state = AppLifecycleState::resumed;
    std::vector<AppLifecycleObserver*> m_observers;
    QObject* m_platformConnection = nullptr;
};

} // namespace vandrel::engine
