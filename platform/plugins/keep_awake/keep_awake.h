#pragma once

namespace vandrel::platform {

// Keeps the display and the system awake while enabled.
class KeepAwake {
public:
    virtual ~KeepAwake() = default;
    virtual void enable(bool enabled) = 0;
};

} // namespace vandrel::platform
