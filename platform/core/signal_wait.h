#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>

namespace vandrel::platform {

// Awaits the next emission of `signal` from `sender`, or the end of `limit`, whichever comes first;
// resumes with true when the signal came. Neither the signal nor the time-out resumes the caller
// from inside the sender's own call: both arrive as events.
//
// Used instead of QCoro's signal wait with a time-out, which resumes twice when the signal is
// queued and the time-out fires in the same turn of the event loop, the second time through the
// wait it has already freed. Here both callbacks belong to one helper object: the first to run
// resumes the caller and deletes the helper, which drops the other and anything queued for it.
template <typename Sender, typename Signal> class SignalWait {
public:
    SignalWait(Sender* sender, Signal signal, std::chrono::milliseconds limit)
        : m_sender(sender)
        , m_signal(signal)
        , m_limit(limit)
    {
    }

    // A sender already gone sends nothing more: that is the time-out, without waiting for it.
    bool await_ready() const noexcept { return m_sender.isNull(); }

    void await_suspend(std::coroutine_handle<> caller)
    {
        auto* helper = new QObject;
        auto state = m_state;
        auto finish = [state, helper, caller](bool signalled) {
            if (state->done) {
                return;
            }
            state->done = true;
            state->signalled = signalled;
            helper->deleteLater();
            caller.resume();
        };
        QObject::connect(
            m_sender.data(), m_signal, helper, [finish] { finish(true); }, Qt::QueuedConnection);
        QTimer::singleShot(m_limit, helper, [finish] { finish(false); });
    }

    bool await_resume() const noexcept { return m_state->signalled; }

private:
    struct State {
        bool done = false;
        bool signalled = false;
    };

    QPointer<Sender> m_sender;
    Signal m_signal;
    std::chrono::milliseconds m_limit;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

template <typename Sender, typename Signal>
SignalWait<Sender, Signal> signalOrTimeout(Sender* sender, Signal signal, std::chrono::milliseconds limit)
{
    return SignalWait<Sender, Signal>(sender, signal, limit);
}

} // namespace vandrel::platform
