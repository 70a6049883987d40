#pragma once

#include "platform/engine/encodable_value.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vandrel::engine {

// A message that the standard codec cannot read.
class CodecError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct MethodCall {
    std::string method;
    EncodableValue arguments;
};

// The error of a failed method call or of an event stream.
struct MethodError {
    std::string code;
    std::optional<std::string> message;
    EncodableValue details;
};

// The standard message codec: a type byte per value, sizes in one, three or five bytes,
// little-endian numbers, 8-byte alignment for doubles (relative to the message's start).
class StandardMessageCodec {
public:
    // Lists and maps deeper than this are refused: reading, copying and freeing a value recurse
    // once per level, and a message from outside must not be able to exhaust the stack.
    static constexpr int kMaxNesting = 512;

    static std::vector<std::uint8_t> EncodeMessage(const EncodableValue& value);
    // Throws CodecError on a malformed message, one nested deeper than kMaxNesting, or one with
    // bytes left over.
    static EncodableValue DecodeMessage(const std::uint8_t* data, std::size_t size);

    static void WriteValue(std::vector<std::uint8_t>& out, const EncodableValue& value);
    static EncodableValue ReadValue(const std::uint8_t* data, std::size_t size, std::size_t& position);

private:
    static EncodableValue ReadValue(const std::uint8_t* data, std::size_t size, std::size_t& position, int depth);
};

// The standard method codec: a call is the method name followed by the arguments; a reply is an
// envelope, 0 and the result, or 1 and the error's code, message and details. An empty reply means
// the method is not implemented.
class StandardMethodCodec {
public:
    static std::vector<std::uint8_t> EncodeMethodCall(const MethodCall& call);
    static MethodCall DecodeMethodCall(const std::uint8_t* data, std::size_t size);
    static std::vector<std::uint8_t> EncodeSuccessEnvelope(const EncodableValue& result);
    static std::vector<std::uint8_t> EncodeErrorEnvelope(const MethodError& error);
    // Exactly one of result or error is set; throws CodecError on a malformed envelope.
    struct Envelope {
        std::optional<EncodableValue> result;
        std::optional<MethodError> error;
    };
    static Envelope DecodeEnvelope(const std::uint8_t* data, std::size_t size);
};

} // namespace vandrel::engine
