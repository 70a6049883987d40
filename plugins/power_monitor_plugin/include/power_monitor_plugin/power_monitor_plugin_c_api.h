#pragma once

#include "platform/engine/plugin_registrar.h"

#if defined(_WIN32)
#ifdef POWER_MONITOR_PLUGIN_IMPL
#define POWER_MONITOR_PLUGIN_EXPORT __declspec(dllexport)
#else
#define POWER_MONITOR_PLUGIN_EXPORT __declspec(dllimport)
#endif
#else
#define POWER_MONITOR_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// Registers the plug-in with the engine's registrar for the name "PowerMonitorPluginCApi".
POWER_MONITOR_PLUGIN_EXPORT void PowerMonitorPluginCApiRegisterWithRegistrar(
    vandrel::engine::PluginRegistrar* registrar);

} // extern "C"
