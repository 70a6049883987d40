/*
 * Owns the single cancel action of a subscription and runs it at most once: through cancel(),
 * through destruction, or when a move assignment overwrites it. Moving hands the action over and
 * leaves the source inactive, so only the last holder cancels.
 */
#pragma once

#include <functional>
#include <utility>

namespace vandrel::engine {

// A listener's hold on an event stream: it listens until cancelled or destroyed.
class EventSubscription {
public:
    EventSubscription() = default;
    explicit EventSubscription(std::function<void()> cancel)
        : m_cancel(std::move(cancel))
    {
    }
    ~EventSubscription() { cancel(); }
    EventSubscription(EventSubscription&& other) noexcept
        : m_cancel(std::exchange(other.m_cancel, nullptr))
    {
    }
    EventSubscription& operator=(EventSubscription&& other) noexcept
    {
        if (this != &other) {
            cancel();
            m_cancel = std::exchange(other.m_cancel, nullptr);
        }
        return *this;
    }
    EventSubscription(const EventSubscription&) = delete;
    EventSubscription& operator=(const EventSubscription&) = delete;

    bool isActive() const { return static_cast<bool>(m_cancel); }
    void cancel()
    {
        // Cleared before it runs, so a cancel reached again from inside the action does nothing.
        if (auto cancel = std::exchange(m_cancel, nullptr)) {
            cancel();
        }
    }

private:
    std::function<void()> m_cancel;
};

} // namespace vandrel::engine
