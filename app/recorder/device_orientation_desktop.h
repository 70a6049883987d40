#pragma once

#include "app/recorder/device_orientation.h"
#include "platform/engine/app/event_subscription.h"

#include <functional>

namespace vandrel::recorder {

// The recorder's orientation source: the display-orientation stream, one recorder value per event.
class DeviceOrientationDesktop {
public:
    using Listener = std::function<void(DeviceOrientation)>;

    [[nodiscard]] engine::EventSubscription onOrientationChanged(Listener listener);
};

} // namespace vandrel::recorder
