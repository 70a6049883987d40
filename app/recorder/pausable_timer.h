#pragma once

#include "app/services/utility/clock.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vandrel::recorder {

// A one-shot timer that can be paused without losing the part of its period already run. The
// recording screen re-arms it from its callback (reset, then start), which makes it a ticker
// whose tick counts the seconds of recorded time across pauses.
class PausableTimer {
public:
    PausableTimer(
        std::chrono::milliseconds duration, std::function<void()> callback, std::shared_ptr<services::Clock> clock);
    ~PausableTimer();
    PausableTimer(const PausableTimer&) = delete;
    PausableTimer& operator=(const PausableTimer&) = delete;

    // Runs the rest of the period; nothing when already pending, expired or cancelled.
    void start();
    void pause();
    // A fresh period; a pending timer starts again for the full period.
    void reset();
    // For good: the callback never runs again.
    void cancel();
    bool isActive() const { return m_pending != nullptr; }
    int tick() const { return m_tick; }

private:
    struct Stopwatch {
        std::chrono::milliseconds before { 0 };
        std::optional<QDateTime> runningSince;
    };
    std::chrono::milliseconds elapsed() const;
    void stopStopwatch();
    void arm(std::chrono::milliseconds delay);
    void expire();

    std::chrono::milliseconds m_duration;
    std::function<void()> m_callback;
    std::shared_ptr<services::Clock> m_clock;
    std::optional<Stopwatch> m_stopwatch = Stopwatch {};
    std::unique_ptr<services::OneShotTimer> m_pending;
    int m_tick = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vandrel::recorder
