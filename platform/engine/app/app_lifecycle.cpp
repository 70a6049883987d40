#include "platform/engine/app/app_lifecycle.h"

#include <QGuiApplication>

#include <algorithm>

namespace vandrel::engine {

AppLifecycle& AppLifecycle::instance()
{
    static AppLifecycle lifecycle;
    return lifecycle;
}

void AppLifecycle::addObserver(AppLifecycleObserver* observer)
{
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

void AppLifecycle::followPlatform()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application == nullptr || m_platformConnection != nullptr) {
        return;
    }
    m_platformConnection = new QObject(application);
    QObject::connect(application, &QGuiApplication::applicationStateChanged, m_platformConnection,
        [this](Qt::ApplicationState state) {
            switch (state) {
            case Qt::ApplicationActive:
                handleAppLifecycleStateChanged(AppLifecycleState::resumed);
                break;
            case Qt::ApplicationInactive:
                handleAppLifecycleStateChanged(AppLifecycleState::inactive);
                break;
            case Qt::ApplicationHidden:
                handleAppLifecycleStateChanged(AppLifecycleState::hidden);
                break;
            case Qt::ApplicationSuspended:
                handleAppLifecycleStateChanged(AppLifecycleState::paused);
                break;
            }
        });
}

} // namespace vandrel::engine
