/*
 * Exports an unmangled C entry point that forwards the registrar to PowerMonitorPlugin's
 * registration.
 */
#include "include/power_monitor_plugin/power_monitor_plugin_c_api.h"

#include "power_monitor_plugin.h"

void PowerMonitorPluginCApiRegisterWithRegistrar(vandrel::engine::PluginRegistrar* registrar)
{
    power_monitor_plugin::PowerMonitorPlugin::RegisterWithRegistrar(registrar);
}
