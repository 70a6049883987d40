#pragma once

#include <QVariant>

#include <coroutine>
#include <memory>

namespace vandrel::engine {

// The result of one route, shared between the navigator that completes it and the coroutine that
// awaits it. The awaiting coroutine is resumed from the event loop, never inside the call that
// completed the route, so the caller of pop() finishes its own work first.
class RouteCompletion : public std::enable_shared_from_this<RouteCompletion> {
public:
    // The first completion wins; later ones are ignored.
    void complete(QVariant value);
    bool isCompleted() const { return m_completed; }
    const QVariant& value() const { return m_value; }

    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<RouteCompletion> completion)
            : m_completion(std::move(completion))
        {
        }
        bool await_ready() const noexcept { return m_completion->m_completed; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { m_completion->m_waiter = waiter; }
        QVariant await_resume() const { return m_completion->m_value; }

    private:
        std::shared_ptr<RouteCompletion> m_completion;
    };

    Awaiter operator co_await() { return Awaiter(shared_from_this()); }

private:
    bool m_completed = false;
    QVariant m_value;
    std::coroutine_handle<> m_waiter;
};

} // namespace vandrel::engine
