#pragma once

#include "platform/engine/binary_messenger.h"
#include "platform/engine/encodable_value.h"

#include <optional>
#include <string>

namespace vandrel::engine {

// The one answer to a method call. A result dropped without an answer answers "not implemented",
// so that no caller waits for ever.
class MethodResult {
public:
    explicit MethodResult(BinaryReply reply);
    ~MethodResult();
    MethodResult(const MethodResult&) = delete;
    MethodResult& operator=(const MethodResult&) = delete;

    void Success(const EncodableValue& result = EncodableValue());
    void Error(const std::string& code, const std::optional<std::string>& message = std::nullopt,
        const EncodableValue& details = EncodableValue());
    void NotImplemented();

private:
    void answer(const std::uint8_t* data, std::size_t size);

    BinaryReply m_reply;
};

} // namespace vandrel::engine
