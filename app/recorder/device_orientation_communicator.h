#pragma once

#include "app/recorder/device_orientation_desktop.h"

namespace vandrel::recorder {

// The process-wide orientation source, made at first use.
class DeviceOrientationCommunicator {
public:
    static DeviceOrientationDesktop& instance()
    {
        static DeviceOrientationDesktop source;
        return source;
    }
};

} // namespace vandrel::recorder
