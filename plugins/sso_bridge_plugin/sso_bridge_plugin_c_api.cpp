/*
 * Exports an unmangled C entry point that forwards the registrar to SsoBridgePlugin's
 * registration.
 */
#include "include/sso_bridge_plugin/sso_bridge_plugin_c_api.h"

#include "sso_bridge_plugin.h"

void SsoBridgePluginCApiRegisterWithRegistrar(vandrel::engine::PluginRegistrar* registrar)
{
    sso_bridge_plugin::SsoBridgePlugin::RegisterWithRegistrar(registrar);
}
