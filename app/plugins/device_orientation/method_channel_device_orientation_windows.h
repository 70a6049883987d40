#pragma once

#include "app/plugins/device_orientation/device_orientation_windows_platform.h"
#include "app/plugins/device_orientation/windows_orientation.h"
#include "platform/engine/encodable_value.h"

namespace vandrel::app_plugins {

// The orientation events of "device_orientation_windows/orientation_event".
class MethodChannelDeviceOrientationWindows : public DeviceOrientationWindowsPlatform {
public:
    static constexpr char kEventChannel[] = "device_orientation_windows/orientation_event";

    engine::EventSubscription onOrientationChanged(Listener listener) override;

    // One event ("width", "height", "orientation") as the orientation it means.
    static DeviceOrientation fromEvent(const engine::EncodableValue& event);
    static WindowsOrientation windowsOrientationOf(std::int64_t code);
};

} // namespace vandrel::app_plugins
