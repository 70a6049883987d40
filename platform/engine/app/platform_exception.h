/*
 * Two exceptions for callers of method channels. One stands for an error answer and keeps the
 * plug-in's code, optional message and details; the other means nothing implements the call. Both
 * derive from std::runtime_error, so what() gives a readable text.
 */
#pragma once

#include "platform/engine/encodable_value.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace vandrel::engine {

// A plug-in answered a call with an error.
class PlatformException : public std::runtime_error {
public:
    PlatformException(std::string code, std::optional<std::string> message, EncodableValue details)
        : std::runtime_error("PlatformException(" + code + ", " + message.value_or("") + ")")
        , m_code(std::move(code))
        , m_message(std::move(message))
        , m_details(std::move(details))
    {
    }

    const std::string& code() const { return m_code; }
    const std::optional<std::string>& message() const { return m_message; }
    // May be null when the plug-in sent no details.
    const EncodableValue& details() const { return m_details; }

private:
    std::string m_code;
    std::optional<std::string> m_message;
    EncodableValue m_details;
};

// No plug-in implements the method (or none listens on the channel).
class MissingPluginException : public std::runtime_error {
public:
    MissingPluginException(const std::string& method, const std::string& channel)
        : std::runtime_error("No implementation found for method " + method + " on channel " + channel)
    {
    }
};

} // namespace vandrel::engine
