/*
 * Turns an EncodableValue tree into bytes and back, and wraps it in the method-call and reply
 * layouts. WriteValue and ReadValue recurse through lists and maps. The writers append to one
 * growing vector, while the readers share one position into a fixed buffer that each read
 * advances. Every read goes through need(), so a short or lying message raises CodecError instead
 * of reading past the end. The Decode functions start at position zero and refuse any bytes left
 * over. Doubles are aligned relative to the buffer's start, so an envelope's leading byte shifts
 * the padding on both sides alike.
 */
#include "platform/engine/standard_codec.h"

#include <cstring>

namespace vandrel::engine {

namespace {

enum Type : std::uint8_t {
    kNull = 0,
    kTrue = 1,
    kFalse = 2,
    kInt32 = 3,
    kInt64 = 4,
    kFloat64 = 6,
    kString = 7,
    kBytes = 8,
    kList = 12,
    kMap = 13,
};

template <typename T> void writeNumber(std::vector<std::uint8_t>& out, T value)
{
    // The wire is little-endian, as every host this code runs on.
    std::uint8_t bytes[sizeof(T)];
    // memcpy copies the host's byte order as it stands, with no swapping; it also avoids an
    // aliasing cast.
    std::memcpy(bytes, &value, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

void writeSize(std::vector<std::uint8_t>& out, std::size_t size)
{
    // The value 254 marks a two-byte size and 255 a four-byte size, so only 0 to 253 fit in the
    // first byte. For example, 300 is written as 254, 0x2C, 0x01.
    if (size < 254) {
        out.push_back(static_cast<std::uint8_t>(size));
    } else if (size <= 0xffff) {
        out.push_back(254);
        writeNumber(out, static_cast<std::uint16_t>(size));
    } else {
        out.push_back(255);
        writeNumber(out, static_cast<std::uint32_t>(size));
    }
}

void align(std::vector<std::uint8_t>& out, std::size_t alignment)
{
    // Pads with zero bytes counted from the vector's start. After a lone type byte at offset 0,
    // seven zeros put the double at offset 8, making 16 bytes in all.
    while (out.size() % alignment != 0) {
        out.push_back(0);
    }
}

void need(std::size_t size, std::size_t position, std::size_t count)
{
    // Tests position against size first, so that size - position cannot wrap around when position
    // has passed the end.
    if (position > size || count > size - position) {
        throw CodecError("message ends inside a value");
    }
}

template <typename T> T readNumber(const std::uint8_t* data, std::size_t size, std::size_t& position)
{
    need(size, position, sizeof(T));
    T value;
    std::memcpy(&value, data + position, sizeof(T));
    position += sizeof(T);
    return value;
}

std::size_t readSize(const std::uint8_t* data, std::size_t size, std::size_t& position)
{
    const auto first = readNumber<std::uint8_t>(data, size, position);
    if (first < 254) {
        return first;
    }
    // Mirrors writeSize: 254 is followed by a uint16 and any other marker of 254 or more by a
    // uint32.
    if (first == 254) {
        return readNumber<std::uint16_t>(data, size, position);
    }
    return readNumber<std::uint32_t>(data, size, position);
}

void skipAlignment(std::size_t size, std::size_t& position, std::size_t alignment)
{
    // The outer modulo turns a full step into none. At position 1 this skips 7 bytes; at position
    // 8 it skips 0. The skipped bytes are not checked to be zero.
    const std::size_t padding = (alignment - position % alignment) % alignment;
    need(size, position, padding);
    position += padding;
}

} // namespace

void StandardMessageCodec::WriteValue(std::vector<std::uint8_t>& out, const EncodableValue& value)
{
    if (value.IsNull()) {
        out.push_back(kNull);
    } else if (const auto* b = value.getIf<bool>()) {
        out.push_back(*b ? kTrue : kFalse);
    } else if (const auto* i32 = value.getIf<std::int32_t>()) {
        out.push_back(kInt32);
        writeNumber(out, *i32);
    } else if (const auto* i64 = value.getIf<std::int64_t>()) {
        out.push_back(kInt64);
        writeNumber(out, *i64);
    } else if (const auto* d = value.getIf<double>()) {
        out.push_back(kFloat64);
        // Alignment comes after the type byte, so the reader skips the padding only once it knows
        // a double follows.
        align(out, 8);
        writeNumber(out, *d);
    } else if (const auto* s = value.getIf<std::string>()) {
        out.push_back(kString);
        writeSize(out, s->size());
        out.insert(out.end(), s->begin(), s->end());
    } else if (const auto* bytes = value.getIf<EncodableBytes>()) {
        out.push_back(kBytes);
        writeSize(out, bytes->size());
        out.insert(out.end(), bytes->begin(), bytes->end());
    } else if (const auto* list = value.getIf<EncodableList>()) {
        out.push_back(kList);
        writeSize(out, list->size());
        for (const auto& item : *list) {
            WriteValue(out, item);
        }
    } else if (const auto* map = value.getIf<EncodableMap>()) {
        out.push_back(kMap);
        writeSize(out, map->size());
        for (const auto& [key, item] : *map) {
            // Keys are written in the map's own iteration order, each followed by its item.
            WriteValue(out, key);
            WriteValue(out, item);
        }
    }
}

EncodableValue StandardMessageCodec::ReadValue(const std::uint8_t* data, std::size_t size, std::size_t& position)
{
    return ReadValue(data, size, position, 0);
}

EncodableValue StandardMessageCodec::ReadValue(
    const std::uint8_t* data, std::size_t size, std::size_t& position, int depth)
{
    const auto type = readNumber<std::uint8_t>(data, size, position);
    // Only lists and maps count toward depth, and the check runs before their length is read. The
    // top value is at depth 0, so a list that opens at depth 512 is refused.
    if ((type == kList || type == kMap) && depth >= kMaxNesting) {
        throw CodecError("lists and maps nested deeper than " + std::to_string(kMaxNesting) + " levels");
    }
    switch (type) {
    case kNull:
        return EncodableValue();
    case kTrue:
        return EncodableValue(true);
    case kFalse:
        return EncodableValue(false);
    case kInt32:
        return EncodableValue(readNumber<std::int32_t>(data, size, position));
    case kInt64:
        return EncodableValue(readNumber<std::int64_t>(data, size, position));
    case kFloat64:
        skipAlignment(size, position, 8);
        return EncodableValue(readNumber<double>(data, size, position));
    case kString: {
        const auto length = readSize(data, size, position);
        need(size, position, length);
        // The bytes are copied as they stand; no text encoding is checked.
        std::string text(reinterpret_cast<const char*>(data + position), length);
        position += length;
        return EncodableValue(std::move(text));
    }
    case kBytes: {
        const auto length = readSize(data, size, position);
        need(size, position, length);
        EncodableBytes bytes(data + position, data + position + length);
        position += length;
        return EncodableValue(std::move(bytes));
    }
    case kList: {
        const auto length = readSize(data, size, position);
        // Every item takes at least one byte: a size beyond the message cannot be honest.
        need(size, position, length);
        EncodableList list;
        list.reserve(length);
        for (std::size_t i = 0; i < length; ++i) {
            list.push_back(ReadValue(data, size, position, depth + 1));
        }
        return EncodableValue(std::move(list));
    }
    case kMap: {
        const auto length = readSize(data, size, position);
        // Each pair takes at least two bytes, so this bound is loose, yet it still caps the count
        // by the message's length.
        need(size, position, length);
        EncodableMap map;
        for (std::size_t i = 0; i < length; ++i) {
            auto key = ReadValue(data, size, position, depth + 1);
            auto item = ReadValue(data, size, position, depth + 1);
            // When a key appears twice, the later item replaces the earlier one.
            map.insert_or_assign(std::move(key), std::move(item));
        }
        return EncodableValue(std::move(map));
    }
    default:
        throw CodecError("unsupported value type " + std::to_string(type));
    }
}

std::vector<std::uint8_t> StandardMessageCodec::EncodeMessage(const EncodableValue& value)
{
    std::vector<std::uint8_t> out;
    WriteValue(out, value);
    return out;
}

EncodableValue StandardMessageCodec::DecodeMessage(const std::uint8_t* data, std::size_t size)
{
    std::size_t position = 0;
    auto value = ReadValue(data, size, position);
    // A valid value followed by extra bytes is still an error, so two messages joined together are
    // refused.
    if (position != size) {
        throw CodecError("bytes left after the message");
    }
    return value;
}

std::vector<std::uint8_t> StandardMethodCodec::EncodeMethodCall(const MethodCall& call)
{
    std::vector<std::uint8_t> out;
    StandardMessageCodec::WriteValue(out, EncodableValue(call.method));
    StandardMessageCodec::WriteValue(out, call.arguments);
    return out;
}

MethodCall StandardMethodCodec::DecodeMethodCall(const std::uint8_t* data, std::size_t size)
{
    std::size_t position = 0;
    auto name = StandardMessageCodec::ReadValue(data, size, position);
    // A method name that is not a string is rejected before the arguments are read.
    auto* method = name.getIf<std::string>();
    if (method == nullptr) {
        throw CodecError("a method call starts with the method's name");
    }
    MethodCall call { *method, StandardMessageCodec::ReadValue(data, size, position) };
    if (position != size) {
        throw CodecError("bytes left after the method call");
    }
    return call;
}

std::vector<std::uint8_t> StandardMethodCodec::EncodeSuccessEnvelope(const EncodableValue& result)
{
    // The first byte 0 marks success, and it shifts the result's alignment padding by one.
    std::vector<std::uint8_t> out { 0 };
    StandardMessageCodec::WriteValue(out, result);
    return out;
}

std::vector<std::uint8_t> StandardMethodCodec::EncodeErrorEnvelope(const MethodError& error)
{
    std::vector<std::uint8_t> out { 1 };
    StandardMessageCodec::WriteValue(out, EncodableValue(error.code));
    // An absent message is written as null, which DecodeEnvelope accepts as no message.
    StandardMessageCodec::WriteValue(out, error.message ? EncodableValue(*error.message) : EncodableValue());
    StandardMessageCodec::WriteValue(out, error.details);
    return out;
}

StandardMethodCodec::Envelope StandardMethodCodec::DecodeEnvelope(const std::uint8_t* data, std::size_t size)
{
    std::size_t position = 0;
    const auto kind = readNumber<std::uint8_t>(data, size, position);
    Envelope envelope;
    if (kind == 0) {
        envelope.result = StandardMessageCodec::ReadValue(data, size, position);
    } else if (kind == 1) {
        auto code = StandardMessageCodec::ReadValue(data, size, position);
        auto message = StandardMessageCodec::ReadValue(data, size, position);
        auto details = StandardMessageCodec::ReadValue(data, size, position);
        const auto* codeText = code.getIf<std::string>();
        const auto* messageText = message.getIf<std::string>();
        // Details may be any value; only the code must be a string and the message a string or
        // null.
        if (codeText == nullptr || (messageText == nullptr && !message.IsNull())) {
            throw CodecError("an error envelope carries a code and an optional message");
        }
        // A stack trace may follow the details.
        if (position < size) {
            // The extra value is read only to advance past it and is then discarded; anything
            // after it still fails the check below.
            StandardMessageCodec::ReadValue(data, size, position);
        }
        envelope.error = MethodError { *codeText,
            messageText != nullptr ? std::optional<std::string>(*messageText) : std::nullopt, std::move(details) };
    } else {
        throw CodecError("unknown envelope kind " + std::to_string(kind));
    }
    if (position != size) {
        throw CodecError("bytes left after the envelope");
    }
    return envelope;
}

} // namespace vandrel::engine
