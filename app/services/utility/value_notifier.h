#pragma once

#include "platform/core/listener_list.h"

#include <functional>
#include <stdexcept>

namespace vandrel::services {

// An observable value: listeners are called in registration order after each change. A disposed holder refuses further
// use, so a stale reference fails loudly instead of feeding a view that is gone.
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
        m_listeners.notify();
    }

    ListenerId addListener(Listener listener)
    {
        checkAlive();
        return m_listeners.add(std::move(listener));
    }

    void removeListener(ListenerId id) { m_listeners.remove(id); }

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
    platform::ListenerList<> m_listeners;
    bool m_disposed = false;
};

} // namespace vandrel::services
