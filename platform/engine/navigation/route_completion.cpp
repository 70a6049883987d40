#include "platform/engine/navigation/route_completion.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace vandrel::engine {

void RouteCompletion::complete(QVariant value)
{
    if (m_completed) {
        return;
    }
    m_completed = true;
    m_value = std::move(value);
    if (!m_waiter) {
        return;
    }
    const auto waiter = std::exchange(m_waiter, {});
    // Keeps this object alive until the waiter has read the value.
    auto self = shared_from_this();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [waiter, self] { waiter.resume(); }, Qt::QueuedConnection);
}

} // namespace vandrel::engine
