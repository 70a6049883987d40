/*
 * Adapts the display-orientation plugin's events to the recorder's own DeviceOrientation values,
 * converting each event before the recorder's listener sees it.
 */
#include "app/recorder/device_orientation_desktop.h"

#include "app/plugins/device_orientation/device_orientation_windows.h"

namespace vandrel::recorder {

namespace {

// Maps case by case by meaning, not by underlying number; the plugin's unknown, and any value
// outside its listed cases, falls through to unknown.
DeviceOrientation fromDisplay(app_plugins::DeviceOrientation orientation)
{
    switch (orientation) {
    case app_plugins::DeviceOrientation::portraitUp:
        return DeviceOrientation::portraitUp;
    case app_plugins::DeviceOrientation::landscapeLeft:
        return DeviceOrientation::landscapeLeft;
    case app_plugins::DeviceOrientation::portraitDown:
        return DeviceOrientation::portraitDown;
    case app_plugins::DeviceOrientation::landscapeRight:
        return DeviceOrientation::landscapeRight;
    case app_plugins::DeviceOrientation::unknown:
        break;
    }
    return DeviceOrientation::unknown;
}

} // namespace

engine::EventSubscription DeviceOrientationDesktop::onOrientationChanged(Listener listener)
{
    // The caller's listener is moved into the wrapping lambda; the returned subscription is the
    // plugin's own.
    return app_plugins::DeviceOrientationWindows::onOrientationChanged(
        [listener = std::move(listener)](
            app_plugins::DeviceOrientation orientation) { listener(fromDisplay(orientation)); });
}

} // namespace vandrel::recorder
