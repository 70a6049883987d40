#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace vandrel::services {

// Turns a callback-style result into something a coroutine awaits: the first value given to any
// copy of resolver() completes it; later values are dropped. The value must come from the event
// loop (the awaiting coroutine resumes inside the resolver call).
template <typename T> class Completion {
public:
    std::function<void(T)> resolver() const
    {
        return [state = m_state](T value) {
            if (state->value) {
                return;
            }
            state->value = std::move(value);
            if (auto waiter = std::exchange(state->waiter, {})) {
                waiter.resume();
            }
        };
    }

    bool isDone() const { return m_state->value.has_value(); }

    bool await_ready() const noexcept { return m_state->value.has_value(); }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { m_state->waiter = waiter; }
    T await_resume() { return std::move(*m_state->value); }

private:
    struct State {
        std::optional<T> value;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace vandrel::services
