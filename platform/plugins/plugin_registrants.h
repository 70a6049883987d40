#pragma once

// Registration functions of the platform plug-ins, for the runner. Plain C++: the runner also
// compiles against the real Windows headers.

#include "platform/engine/plugin_registrar.h"

namespace vandrel::platform {

// The display's orientation as events on "device_orientation_windows/orientation_event".
void DeviceOrientationWindowsPluginRegisterWithRegistrar(engine::PluginRegistrar* registrar);
// The audio input on the method channel "audio_input".
void AudioInputPluginRegisterWithRegistrar(engine::PluginRegistrar* registrar);
// The plug-ins that the application reaches directly, in its own process, through their
// interfaces (window manager, camera, battery, ...): the engine has nothing to carry for them.
void InProcessPluginRegisterWithRegistrar(engine::PluginRegistrar* registrar);

} // namespace vandrel::platform
