/*
 * Asks the audio plug-in over its method channel for the current input, and asks it to switch the
 * input type, checking the shape of each answer before returning it.
 */
#include "app/plugins/audio_input/audio_input_manager.h"

#include "platform/engine/app/app_method_channel.h"

namespace vandrel::app_plugins {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

QCoro::Task<AudioInput> AudioInputManager::getCurrentInput()
{
    const auto answer = co_await engine::AppMethodChannel(kChannel).invokeMethod("getCurrentInput");
    const auto* list = answer.getIf<EncodableList>();
    // Both items are read only when the list has at least two, and items past the second are
    // ignored; a non-list answer, a shorter list or a non-text item leaves a pointer null and ends
    // in the error below.
    const auto* name = list != nullptr && list->size() >= 2 ? (*list)[0].getIf<std::string>() : nullptr;
    const auto* type = list != nullptr && list->size() >= 2 ? (*list)[1].getIf<std::string>() : nullptr;
    if (name == nullptr || type == nullptr) {
        throw UnexpectedAnswerError("getCurrentInput answered no list of a name and a type");
    }
    co_return AudioInput { QString::fromStdString(*name), QString::fromStdString(*type) };
}

QCoro::Task<bool> AudioInputManager::changeToType(QString type)
{
    // The type travels as a one-entry map under "input_type", converted to a UTF-8 standard
    // string.
    EncodableValue arguments(EncodableMap { { EncodableValue("input_type"), EncodableValue(type.toStdString()) } });
    const auto answer = co_await engine::AppMethodChannel(kChannel).invokeMethod("changeToType", std::move(arguments));
    const auto* changed = answer.getIf<bool>();
    if (changed == nullptr) {
        throw UnexpectedAnswerError("changeToType answered no bool");
    }
    co_return *changed;
}

} // namespace vandrel::app_plugins
