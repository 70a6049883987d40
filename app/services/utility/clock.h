#pragma once

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>

namespace vandrel::services {

// A pending one-shot callback; destroying or cancelling it means the callback never runs.
class OneShotTimer {
public:
    virtual ~OneShotTimer() = default;
    virtual void cancel() = 0;
};

// Wall-clock time and one-shot timers, behind an interface so guards can be tested on a clock
// that the test moves.
class Clock {
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;
    // The callback runs once from the event loop after the delay (never inside this call).
    virtual std::unique_ptr<OneShotTimer> singleShot(std::chrono::milliseconds delay, std::function<void()> callback)
        = 0;
};

// The real clock (UTC) and Qt timers.
class SystemClock : public Clock {
public:
    QDateTime now() const override;
    std::unique_ptr<OneShotTimer> singleShot(std::chrono::milliseconds delay, std::function<void()> callback) override;
};

} // namespace vandrel::services
