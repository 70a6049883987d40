/*
 * Holds the one orientation platform, created on first use as the method-channel implementation,
 * and lets setInstance replace it.
 */
#include "app/plugins/device_orientation/device_orientation_windows_platform.h"

#include "app/plugins/device_orientation/method_channel_device_orientation_windows.h"

namespace vandrel::app_plugins {

namespace {

std::shared_ptr<DeviceOrientationWindowsPlatform>& current()
{
    // A function-local static, so the default is built on the first call of instance or
    // setInstance, not when the library loads.
    static std::shared_ptr<DeviceOrientationWindowsPlatform> platform
        = std::make_shared<MethodChannelDeviceOrientationWindows>();
    return platform;
}

} // namespace

DeviceOrientationWindowsPlatform& DeviceOrientationWindowsPlatform::instance()
{
    return *current();
}

void DeviceOrientationWindowsPlatform::setInstance(std::shared_ptr<DeviceOrientationWindowsPlatform> platform)
{
    // A null platform is ignored, so instance always has an object to return.
    if (platform) {
        current() = std::move(platform);
    }
}

} // namespace vandrel::app_plugins
