/*
 * Registers the native plug-ins with the engine from one table that pairs each registrar name with
 * its registration function, and lists those names in the same order. Most names share
 * InProcessPluginRegisterWithRegistrar, which is called once per name with that name's registrar.
 * The power-monitor and single-sign-on C-API plug-ins and two platform plug-ins have their own
 * functions.
 */
#include "plugin_registrant.h"

#include "platform/plugins/plugin_registrants.h"
#include "power_monitor_plugin/power_monitor_plugin_c_api.h"
#include "sso_bridge_plugin/sso_bridge_plugin_c_api.h"

namespace {

using vandrel::platform::AudioInputPluginRegisterWithRegistrar;
using vandrel::platform::DeviceOrientationWindowsPluginRegisterWithRegistrar;
using vandrel::platform::InProcessPluginRegisterWithRegistrar;

// Holds a registrar name and the function that registers the plug-in under it.
struct PluginEntry {
    const char* registrarName;
    void (*registerWithRegistrar)(vandrel::engine::PluginRegistrar*);
};

// Table order is both the registration order and the order PluginRegistrarNames returns. Names
// such as "PowerMonitorPluginCApi" match those given in the plug-ins' C-API headers.
constexpr PluginEntry kPlugins[] = {
    { "BatteryPlugin", InProcessPluginRegisterWithRegistrar },
    { "CameraPlugin", InProcessPluginRegisterWithRegistrar },
    { "ConnectivityPlugin", InProcessPluginRegisterWithRegistrar },
    { "DropTargetPlugin", InProcessPluginRegisterWithRegistrar },
    { "WebViewWindowPlugin", InProcessPluginRegisterWithRegistrar },
    { "DeviceOrientationWindowsPlugin", DeviceOrientationWindowsPluginRegisterWithRegistrar },
    { "CloudAuthPluginCApi", InProcessPluginRegisterWithRegistrar },
    { "CloudCorePluginCApi", InProcessPluginRegisterWithRegistrar },
    { "CloudStoragePluginCApi", InProcessPluginRegisterWithRegistrar },
    { "AudioInputPlugin", AudioInputPluginRegisterWithRegistrar },
    { "TimeZonePlugin", InProcessPluginRegisterWithRegistrar },
    { "MediaBackendPlugin", InProcessPluginRegisterWithRegistrar },
    { "PermissionsPlugin", InProcessPluginRegisterWithRegistrar },
    { "PowerMonitorPluginCApi", PowerMonitorPluginCApiRegisterWithRegistrar },
    { "AudioRecorderPlugin", InProcessPluginRegisterWithRegistrar },
    { "ScreenInformationPlugin", InProcessPluginRegisterWithRegistrar },
    { "SsoBridgePluginCApi", SsoBridgePluginCApiRegisterWithRegistrar },
    { "VideoThumbnailPlugin", InProcessPluginRegisterWithRegistrar },
    { "UrlLauncherPlugin", InProcessPluginRegisterWithRegistrar },
    { "VideoPlayerPlugin", InProcessPluginRegisterWithRegistrar },
    { "WindowManagerPlugin", InProcessPluginRegisterWithRegistrar },
};

} // namespace

void RegisterAllPlugins(vandrel::engine::Engine* engine)
{
    for (const auto& plugin : kPlugins) {
        // The engine must be non-null. Each entry's registrar is fetched from the engine by name
        // before its function runs.
        plugin.registerWithRegistrar(engine->GetRegistrarForPlugin(plugin.registrarName));
    }
}

std::vector<std::string> PluginRegistrarNames()
{
    // Copies the names into owned strings, one per table entry and in table order, so the first is
    // "BatteryPlugin".
    std::vector<std::string> names;
    for (const auto& plugin : kPlugins) {
        names.emplace_back(plugin.registrarName);
    }
    return names;
}
