#pragma once

#include "app/plugins/device_orientation/device_orientation.h"
#include "platform/engine/app/event_subscription.h"

#include <functional>
#include <memory>

namespace vandrel::app_plugins {

// The platform's half of the display orientation.
class DeviceOrientationWindowsPlatform {
public:
    using Listener = std::function<void(DeviceOrientation)>;

    virtual ~DeviceOrientationWindowsPlatform() = default;
    // A broadcast stream: every listener receives the orientations that arrive while it listens.
    virtual engine::EventSubscription onOrientationChanged(Listener listener) = 0;

    // The single instance (MethodChannelDeviceOrientationWindows unless replaced).
    static DeviceOrientationWindowsPlatform& instance();
    static void setInstance(std::shared_ptr<DeviceOrientationWindowsPlatform> platform);
};

} // namespace vandrel::app_plugins
