#pragma once

#include "platform/engine/encodable_value.h"

#include <QCoroTask>

#include <string>

namespace vandrel::engine {

// The application's side of a named method channel with the standard method codec.
class AppMethodChannel {
public:
    explicit AppMethodChannel(std::string name);

    const std::string& name() const { return m_name; }
    // The plug-in's answer. Throws PlatformException when it answers an error,
    // MissingPluginException when nobody implements the method or no engine runs.
    QCoro::Task<EncodableValue> invokeMethod(std::string method, EncodableValue arguments = EncodableValue()) const;

private:
    std::string m_name;
};

} // namespace vandrel::engine
