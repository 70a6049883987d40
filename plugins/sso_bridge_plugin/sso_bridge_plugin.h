#pragma once

#include "platform/engine/method_channel.h"
#include "platform/engine/plugin_registrar.h"

#include <memory>
#include <string>

namespace sso_bridge_plugin {

// The native half of the single-sign-on package: answers the Windows platform version.
class SsoBridgePlugin : public vandrel::engine::Plugin {
public:
    static void RegisterWithRegistrar(vandrel::engine::PluginRegistrar* registrar);

    // "Windows " followed by "10+", "8" or "7", or nothing for an older system.
    static std::string PlatformVersion();

private:
    void HandleMethodCall(
        const vandrel::engine::MethodCall& call, std::unique_ptr<vandrel::engine::MethodResult> result);
};

} // namespace sso_bridge_plugin
