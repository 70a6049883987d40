#include "app/services/utility/clock.h"

#include <QCoreApplication>
#include <QTimer>

namespace vandrel::services {

namespace {

class QtOneShotTimer : public OneShotTimer {
public:
    QtOneShotTimer(std::chrono::milliseconds delay, std::function<void()> callback)
        : m_alive(std::make_shared<bool>(true))
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::CoarseTimer);
        // The callback runs in a later turn of the event loop, outside the timer's own signal, so
        // it may destroy this timer (the usual thing for an owner to do when it fires).
        QObject::connect(&m_timer, &QTimer::timeout, [alive = m_alive, callback = std::move(callback)] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [alive, callback] {
                    if (*alive) {
                        *alive = false;
                        callback();
                    }
                },
                Qt::QueuedConnection);
        });
        m_timer.start(std::max(delay, std::chrono::milliseconds(0)));
    }
    ~QtOneShotTimer() override { cancel(); }
    void cancel() override
    {
        *m_alive = false;
        m_timer.stop();
    }

private:
    std::shared_ptr<bool> m_alive;
    QTimer m_timer;
};

} // namespace

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

std::unique_ptr<OneShotTimer> SystemClock::singleShot(std::chrono::milliseconds delay, std::function<void()> callback)
{
    return std::make_unique<QtOneShotTimer>(delay, std::move(callback));
}

} // namespace vandrel::services
