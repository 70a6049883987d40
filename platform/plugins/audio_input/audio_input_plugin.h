#pragma once

#include "platform/engine/method_channel.h"
#include "platform/engine/plugin_registrar.h"

namespace vandrel::platform {

// The audio input on the method channel "audio_input": "getCurrentInput" answers the default
// input's name and type; "changeToType" with "input_type" answers whether an input of that type
// is in use. The desktop has one kind of input here, "microphone": its default device.
class AudioInputPlugin : public engine::Plugin {
public:
    static constexpr char kChannel[] = "audio_input";
    static constexpr char kMicrophone[] = "microphone";

    explicit AudioInputPlugin(engine::PluginRegistrar* registrar);

private:
    static void handle(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result);
};

} // namespace vandrel::platform
