#pragma once

#include <functional>
#include <map>
#include <stdexcept>

namespace vandrel::services {

// An observable value: listeners are called, in registration order and over a copy of the list,
// after each change. A disposed holder refuses further use, so a stale reference fails loudly
// instead of feeding a view that is gone.
template <typename T> class ValueNotifier {
public:
    using Listener = std::function<void()>;
    using ListenerId = int;

    explicit ValueNotifier(T value)
        : m_value(std::move(value))
    {
    }

    const T& value() const
    {
        checkAlive();
        return m_value;
    }

    void setValue(T value)
    {
        checkAlive();
        m_value = std::move(value);
        const auto copy = m_listeners;
        for (const auto& [id, listener] : copy) {
            listener();
        }
    }

    ListenerId addListener(Listener listener)
    {
        checkAlive();
        m_listeners.emplace(++m_nextId, std::move(listener));
        return m_nextId;
    }

    void removeListener(ListenerId id) { m_listeners.erase(id); }

    void dispose()
    {
        m_listeners.clear();
        m_disposed = true;
    }
    bool isDisposed() const { return m_disposed; }

private:
    void checkAlive() const
    {
        if (m_disposed) {
            throw std::logic_error("ValueNotifier used after dispose");
        }
    }

    T m_value;
    std::map<ListenerId, Listener> m_listeners;
    ListenerId m_nextId = 0;
    bool m_disposed = false;
};

} // namespace vandrel::services
