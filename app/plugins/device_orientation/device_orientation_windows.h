/*
 * Gives the recorder the display's orientation changes by handing each listener to whichever
 * orientation platform instance is current at the time of the call.
 */
#pragma once

#include "app/plugins/device_orientation/device_orientation_windows_platform.h"

namespace vandrel::app_plugins {

// The display's orientation, for the recorder.
class DeviceOrientationWindows {
public:
    [[nodiscard]] static engine::EventSubscription onOrientationChanged(
        DeviceOrientationWindowsPlatform::Listener listener)
    {
        return DeviceOrientationWindowsPlatform::instance().onOrientationChanged(std::move(listener));
    }
};

} // namespace vandrel::app_plugins
