#pragma once

#include <QObject>

namespace vandrel::services {

// Cancels one request (or one scan) from outside the coroutine that awaits it. Cancelling twice,
// or after the request ended, does nothing.
class CancelToken : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void cancel();
    bool isCancelled() const { return m_cancelled; }

signals:
    void cancelled();

private:
    bool m_cancelled = false;
};

} // namespace vandrel::services
