#pragma once

#include "platform/engine/binary_messenger.h"
#include "platform/engine/method_result.h"
#include "platform/engine/standard_codec.h"

#include <functional>
#include <memory>
#include <string>

namespace vandrel::engine {

using MethodCallHandler = std::function<void(const MethodCall& call, std::unique_ptr<MethodResult> result)>;

// The plug-in side of a named method channel with the standard method codec.
class MethodChannel {
public:
    MethodChannel(BinaryMessenger* messenger, std::string name);

    const std::string& Name() const { return m_name; }
    // Calls that cannot be decoded are answered with the error "malformed". A null handler removes it.
    void SetMethodCallHandler(MethodCallHandler handler);

private:
    BinaryMessenger* m_messenger;
    std::string m_name;
};

} // namespace vandrel::engine
