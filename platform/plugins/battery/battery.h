#pragma once

#include "platform/engine/app/event_subscription.h"
#include "platform/plugins/battery/battery_state.h"

#include <QCoroTask>

#include <functional>

namespace vandrel::platform {

// The machine's battery: its level, its charging state and a stream of state changes.
class Battery {
public:
    using Listener = std::function<void(BatteryState)>;

    virtual ~Battery() = default;

    // Percent, 0 to 100. Throws engine::PlatformException when the level cannot be read.
    virtual QCoro::Task<int> batteryLevel() = 0;
    virtual QCoro::Task<BatteryState> batteryState() = 0;
    // Each change is delivered from the event loop until the subscription ends.
    [[nodiscard]] virtual engine::EventSubscription onBatteryStateChanged(Listener listener) = 0;
};

} // namespace vandrel::platform
