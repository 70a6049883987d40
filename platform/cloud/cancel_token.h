#pragma once

#include <QNetworkReply>
#include <QPointer>

#include <memory>

namespace vandrel::platform::cloud {

// Cancellation of one operation. Coroutines cannot be stopped from outside, so the operation checks
// the flag after every wait; the request in flight, if any, is aborted at once.
class CancelToken {
public:
    void cancel()
    {
        m_cancelled = true;
        if (m_reply) {
            m_reply->abort();
        }
    }
    bool isCancelled() const { return m_cancelled; }

    void attach(QNetworkReply* reply) { m_reply = reply; }
    void detach() { m_reply.clear(); }

private:
    bool m_cancelled = false;
    QPointer<QNetworkReply> m_reply;
};

using CancelTokenPtr = std::shared_ptr<CancelToken>;

} // namespace vandrel::platform::cloud
