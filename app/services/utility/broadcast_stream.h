#pragma once

#include "platform/core/listener_list.h"

#include <functional>

namespace vandrel::services {

// A value stream with any number of listeners, each called in subscription order with every value
// added after it subscribed; one may cancel itself or another while being called.
template <typename T> class BroadcastStream {
public:
    using Listener = std::function<void(const T&)>;
    using SubscriptionId = int;

    SubscriptionId listen(Listener listener) { return m_listeners.add(std::move(listener)); }

    void cancel(SubscriptionId id) { m_listeners.remove(id); }

    void add(const T& value) { m_listeners.notify(value); }

    bool hasListener() const { return !m_listeners.empty(); }

private:
    platform::ListenerList<const T&> m_listeners;
};

} // namespace vandrel::services
