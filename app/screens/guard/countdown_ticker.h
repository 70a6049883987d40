#pragma once

#include <functional>

namespace vandrel::screens {

// What moves a countdown on: once a second in the program. A test turns it by hand, so that it can
// read the dialog right after a given tick with no tick of the clock's arriving meanwhile.
class CountdownTicker {
public:
    virtual ~CountdownTicker() = default;

    // Calls onTick once a period until stopped.
    virtual void start(std::function<void()> onTick) = 0;
    // No call of onTick follows.
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

} // namespace vandrel::screens
