/*
 * Answers the "sso_bridge" method channel. "getPlatformVersion" returns a text built from the
 * running Windows version, and every other method is reported as not implemented.
 */
#include "sso_bridge_plugin.h"

#include "platform/win32/windows_api.h"

namespace sso_bridge_plugin {

void SsoBridgePlugin::RegisterWithRegistrar(vandrel::engine::PluginRegistrar* registrar)
{
    vandrel::engine::MethodChannel channel(registrar->Messenger(), "sso_bridge");
    auto plugin = std::make_unique<SsoBridgePlugin>();
    // The lambda keeps only a raw pointer, because ownership of the plug-in moves to the registrar
    // on the next line.
    channel.SetMethodCallHandler([plugin = plugin.get()](const vandrel::engine::MethodCall& call,
                                     std::unique_ptr<vandrel::engine::MethodResult> result) {
        plugin->HandleMethodCall(call, std::move(result));
    });
    registrar->AddPlugin(std::move(plugin));
}

std::string SsoBridgePlugin::PlatformVersion()
{
    std::string version = "Windows ";
    // The checks run from newest down, so the first match wins. Below 6.1 the text stays "Windows
    // " with its trailing space.
    if (IsWindowsVersionOrGreater(10, 0, 0)) {
        version += "10+";
    } else if (IsWindowsVersionOrGreater(6, 2, 0)) {
        version += "8";
    } else if (IsWindowsVersionOrGreater(6, 1, 0)) {
        version += "7";
    }
    return version;
}

void SsoBridgePlugin::HandleMethodCall(
    const vandrel::engine::MethodCall& call, std::unique_ptr<vandrel::engine::MethodResult> result)
{
    if (call.method == "getPlatformVersion") {
        result->Success(vandrel::engine::EncodableValue(PlatformVersion()));
    } else {
        result->NotImplemented();
    }
}

} // namespace sso_bridge_plugin
