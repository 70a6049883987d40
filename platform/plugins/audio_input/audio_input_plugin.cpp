/*
 * Answers the "audio_input" method channel from Qt's default audio input. That device is read anew
 * on every call, so a device plugged in or removed between calls is seen. "getCurrentInput" gives
 * the device's description paired with the microphone type. "changeToType" says whether the asked
 * type is the microphone and such a device exists.
 */
#include "platform/plugins/audio_input/audio_input_plugin.h"

#include "platform/plugins/plugin_registrants.h"

#include <QAudioDevice>
#include <QMediaDevices>

namespace vandrel::platform {

using engine::EncodableList;
using engine::EncodableValue;

AudioInputPlugin::AudioInputPlugin(engine::PluginRegistrar* registrar)
{
    engine::MethodChannel channel(registrar->Messenger(), kChannel);
    channel.SetMethodCallHandler(&AudioInputPlugin::handle);
}

void AudioInputPlugin::handle(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result)
{
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (call.method == "getCurrentInput") {
        if (device.isNull()) {
            result->Error("no_input", std::string("There is no audio input"));
            return;
        }
        result->Success(EncodableValue(
            EncodableList { EncodableValue(device.description().toStdString()), EncodableValue(kMicrophone) }));
    } else if (call.method == "changeToType") {
        // A missing "input_type" key and a value that is not text both reach the bad_arguments
        // error below.
        const auto* type = call.arguments.find(EncodableValue("input_type"));
        const auto* text = type != nullptr ? type->getIf<std::string>() : nullptr;
        if (text == nullptr) {
            result->Error("bad_arguments", std::string("changeToType needs the text input_type"));
            return;
        }
        // An unknown type is not an error: "headset" answers false, and "microphone" answers false
        // when no device exists.
        result->Success(EncodableValue(*text == kMicrophone && !device.isNull()));
    } else {
        result->NotImplemented();
    }
}

void AudioInputPluginRegisterWithRegistrar(engine::PluginRegistrar* registrar)
{
    registrar->AddPlugin(std::make_unique<AudioInputPlugin>(registrar));
}

} // namespace vandrel::platform
