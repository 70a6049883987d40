#pragma once

#include "platform/engine/plugin_registrar.h"

#if defined(_WIN32)
#ifdef SSO_BRIDGE_PLUGIN_IMPL
#define SSO_BRIDGE_PLUGIN_EXPORT __declspec(dllexport)
#else
#define SSO_BRIDGE_PLUGIN_EXPORT __declspec(dllimport)
#endif
#else
#define SSO_BRIDGE_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// Registers the plug-in with the engine's registrar for the name "SsoBridgePluginCApi".
SSO_BRIDGE_PLUGIN_EXPORT void SsoBridgePluginCApiRegisterWithRegistrar(vandrel::engine::PluginRegistrar* registrar);

} // extern "C"
