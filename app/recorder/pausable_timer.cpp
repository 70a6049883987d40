/*
 * Tracks recorded time on a stopwatch and the clock's pending single shot as two separate things.
 * start arms a shot for the period minus the elapsed time. pause folds the running stretch into
 * the stopwatch and drops the shot. expire counts a tick and clears both, so the owner has to call
 * reset before the next start.
 */
#include "app/recorder/pausable_timer.h"

#include <algorithm>

namespace vandrel::recorder {

PausableTimer::PausableTimer(
    std::chrono::milliseconds duration, std::function<void()> callback, std::shared_ptr<services::Clock> clock)
    : m_duration(duration)
    , m_callback(std::move(callback))
    , m_clock(std::move(clock))
{
}

// Shots still queued with the clock hold the shared flag and see false, so they never call into
// the destroyed timer.
PausableTimer::~PausableTimer()
{
    *m_alive = false;
}

std::chrono::milliseconds PausableTimer::elapsed() const
{
    if (!m_stopwatch) {
        return std::chrono::milliseconds(0);
    }
    auto total = m_stopwatch->before;
    if (m_stopwatch->runningSince) {
        total += std::chrono::milliseconds(m_stopwatch->runningSince->msecsTo(m_clock->now()));
    }
    return total;
}

void PausableTimer::stopStopwatch()
{
    if (m_stopwatch && m_stopwatch->runningSince) {
        m_stopwatch->before = elapsed();
        m_stopwatch->runningSince.reset();
    }
}

void PausableTimer::arm(std::chrono::milliseconds delay)
{
    // A negative remainder fires at once: a 1000 ms period with 1200 ms already elapsed is armed
    // with a delay of 0.
    m_pending = m_clock->singleShot(std::max(delay, std::chrono::milliseconds(0)), [this, alive = m_alive] {
        if (*alive) {
            expire();
        }
    });
}

void PausableTimer::start()
{
    // After expire the stopwatch is empty, and after cancel the callback is empty, so start does
    // nothing until reset (or forever after cancel).
    if (m_pending || !m_stopwatch || !m_callback) {
        return;
    }
    arm(m_duration - elapsed());
    if (!m_stopwatch->runningSince) {
        m_stopwatch->runningSince = m_clock->now();
    }
}

void PausableTimer::pause()
{
    stopStopwatch();
    m_pending.reset();
}

void PausableTimer::reset()
{
    if (!m_callback) {
        return;
    }
    // A paused timer only gets a zeroed stopwatch and stays paused; only a pending one is re-armed
    // and restarts timing.
    m_stopwatch = Stopwatch {};
    if (m_pending) {
        m_pending.reset();
        arm(m_duration);
        m_stopwatch->runningSince = m_clock->now();
    }
}

void PausableTimer::cancel()
{
    stopStopwatch();
    m_pending.reset();
    m_callback = nullptr;
}

void PausableTimer::expire()
{
    // The tick and the cleared state are set before the callback, so a callback that calls reset
    // and then start sees an idle timer.
    ++m_tick;
    m_pending.reset();
    m_stopwatch.reset();
    // The callback may re-arm or cancel this timer, or end its owner.
    if (auto callback = m_callback) {
        callback();
    }
}

} // namespace vandrel::recorder
