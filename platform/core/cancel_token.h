#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace vandrel::platform {

// What a long operation hands its caller at once: calling it cancels the operation, after which
// none of its callbacks runs.
using CancelAction = std::function<void()>;

// Cancellation of one operation. Coroutines cannot be stopped from outside, so the operation checks
// isCancelled() after every wait; what it is waiting on at the moment (a reply in flight, a running
// process) is attached and stopped at once by cancel().
class CancelToken {
public:
    // Cancelling twice, or after the operation ended, does nothing more.
    void cancel()
    {
        if (m_cancelled) {
            return;
        }
        m_cancelled = true;
        if (auto stop = std::exchange(m_stop, nullptr)) {
            stop();
        }
    }
    bool isCancelled() const { return m_cancelled; }

    // One wait at a time: attaching replaces what was attached before.
    void attach(std::function<void()> stop) { m_stop = std::move(stop); }
    void detach() { m_stop = nullptr; }

    // The cancel action of an operation that runs under this token.
    static CancelAction actionFor(std::shared_ptr<CancelToken> token)
    {
        return [token = std::move(token)] { token->cancel(); };
    }

private:
    bool m_cancelled = false;
    std::function<void()> m_stop;
};

using CancelTokenPtr = std::shared_ptr<CancelToken>;

} // namespace vandrel::platform
