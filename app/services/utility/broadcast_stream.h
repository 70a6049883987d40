#pragma once

#include <functional>
#include <map>

namespace vandrel::services {

// A value stream with any number of listeners, each called in subscription order with every value
// added after it subscribed. Listeners are called over a copy, so one may cancel itself.
template <typename T> class BroadcastStream {
public:
    using Listener = std::function<void(const T&)>;
    using SubscriptionId = int;

    SubscriptionId listen(Listener listener)
    {
        m_listeners.emplace(++m_nextId, std::move(listener));
        return m_nextId;
    }

    void cancel(SubscriptionId id) { m_listeners.erase(id); }

    void add(const T& value)
    {
        const auto copy = m_listeners;
        for (const auto& [id, listener] : copy) {
            listener(value);
        }
    }

    bool hasListener() const { return !m_listeners.empty(); }

private:
    std::map<SubscriptionId, Listener> m_listeners;
    SubscriptionId m_nextId = 0;
};

} // namespace vandrel::services
