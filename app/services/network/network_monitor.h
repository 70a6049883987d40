#pragma once

#include <QCoroTask>

#include <functional>

namespace vandrel::services {

// Whether any network connection exists, with a listener list called on every connectivity event.
class NetworkMonitor {
public:
    using Listener = std::function<void(bool connected)>;
    using ListenerId = int;

    virtual ~NetworkMonitor() = default;

    // Once: reads the current connectivity, then follows its changes. Calls no listener.
    virtual QCoro::Task<void> initialize() = 0;
    virtual bool isConnected() const = 0;
    virtual ListenerId addListener(Listener listener) = 0;
    virtual void removeListener(ListenerId id) = 0;
};

} // namespace vandrel::services
