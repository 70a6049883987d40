/*
 * Turns the native plug-in's orientation events into DeviceOrientation values. The Windows
 * rotation code of each event map decides whether the display is turned, and its width and height
 * decide portrait or landscape.
 */
#include "app/plugins/device_orientation/method_channel_device_orientation_windows.h"

#include "platform/engine/app/app_event_channel.h"

namespace vandrel::app_plugins {

using engine::EncodableValue;

namespace {

std::int64_t integerOf(const EncodableValue& event, const char* key)
{
    const auto* value = event.find(EncodableValue(key));
    // A missing key or a non-integer value counts as 0.
    return value != nullptr ? value->IntegerValue().value_or(0) : 0;
}

} // namespace

engine::EventSubscription MethodChannelDeviceOrientationWindows::onOrientationChanged(Listener listener)
{
    // Each call opens its own listening on the event channel; the listener is moved into the
    // callback, which converts every raw event before passing it on.
    return engine::AppEventChannel(kEventChannel).listen([listener = std::move(listener)](const EncodableValue& event) {
        listener(fromEvent(event));
    });
}

WindowsOrientation MethodChannelDeviceOrientationWindows::windowsOrientationOf(std::int64_t code)
{
    switch (code) {
    case 1:
        return WindowsOrientation::DMDO_90;
    case 2:
        return WindowsOrientation::DMDO_180;
    case 3:
        return WindowsOrientation::DMDO_270;
    default:
        // Any code outside 1 to 3 means the default rotation, including the 0 given for a missing
        // key.
        return WindowsOrientation::DMDO_DEFAULT;
    }
}

DeviceOrientation MethodChannelDeviceOrientationWindows::fromEvent(const EncodableValue& event)
{
    if (!event.is<engine::EncodableMap>()) {
        return DeviceOrientation::unknown;
    }
    const auto orientation = windowsOrientationOf(integerOf(event, "orientation"));
    const bool turned = orientation == WindowsOrientation::DMDO_180 || orientation == WindowsOrientation::DMDO_270;
    // Example: width 1080, height 1920 and code 2 give DMDO_180, so the display is turned and not
    // wider than tall, which is portraitDown; equal width and height count as portrait.
    if (integerOf(event, "width") > integerOf(event, "height")) {
        return turned ? DeviceOrientation::landscapeRight : DeviceOrientation::landscapeLeft;
    }
    return turned ? DeviceOrientation::portraitDown : DeviceOrientation::portraitUp;
}

} // namespace vandrel::app_plugins
