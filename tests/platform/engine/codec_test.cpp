// The standard codec: what it writes reads back, and bytes laid out by hand read as they should.

#include "platform/engine/standard_codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace vandrel::engine;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the text's raw bytes after a hand-written prefix of tag and length bytes.
Bytes withText(Bytes prefix, const std::string& text)
{
    prefix.insert(prefix.end(), text.begin(), text.end());
    return prefix;
}

// Each value is encoded and decoded back and must compare equal. On failure the variant index
// names the kind of value that broke.
TEST(StandardCodec, ValuesRoundTrip)
{
    // Lengths of 300 and 70000 are too large for a single byte.
    const std::string long300(300, 'x');
    const std::string long70000(70000, 'y');
    const EncodableValue values[] = {
        EncodableValue(),
        EncodableValue(true),
        EncodableValue(false),
        EncodableValue(std::int32_t { 0 }),
        EncodableValue(std::numeric_limits<std::int32_t>::min()),
        EncodableValue(std::numeric_limits<std::int32_t>::max()),
        EncodableValue(std::int64_t { 1 } << 40),
        EncodableValue(std::numeric_limits<std::int64_t>::min()),
        EncodableValue(-0.5),
        EncodableValue(std::numeric_limits<double>::infinity()),
        EncodableValue(""),
        EncodableValue("Grüße 日本"),
        EncodableValue(long300),
        EncodableValue(long70000),
        EncodableValue(EncodableBytes { 0, 255, 7 }),
        EncodableValue(EncodableList {}),
        // A double after an odd number of bytes needs padding inside the list.
        EncodableValue(
            EncodableList { EncodableValue(true), EncodableValue(1.25), EncodableValue("a"), EncodableValue(2.5) }),
        EncodableValue(EncodableMap { { EncodableValue("guid"), EncodableValue("{X}") },
            { EncodableValue("status"), EncodableValue(std::int32_t { 0 }) },
            { EncodableValue(std::int32_t { 7 }), EncodableValue(EncodableList { EncodableValue() }) },
            { EncodableValue(), EncodableValue(EncodableMap {}) } }),
    };
    for (const auto& value : values) {
        const auto bytes = StandardMessageCodec::EncodeMessage(value);
        EXPECT_EQ(StandardMessageCodec::DecodeMessage(bytes.data(), bytes.size()), value)
            << "type index " << value.variant().index();
    }
}

// Each byte array must decode to the value beside it, and encoding that value must give the same
// bytes back, so the layout is checked in both directions.
TEST(StandardCodec, ReadsBytesWrittenByHand)
{
    Bytes doubleOne { 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F };
    Bytes padded300 = withText({ 7, 254, 0x2C, 0x01 }, std::string(300, 'z'));
    Bytes list { 12, 3, 0, 1, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F };
    Bytes map { 13, 1, 7, 1, 'a', 4, 0, 0, 0, 0, 0, 1, 0, 0 };
    struct Case {
        Bytes bytes;
        EncodableValue expected;
    };
    const Case cases[] = {
        { { 0 }, EncodableValue() },
        { { 1 }, EncodableValue(true) },
        { { 2 }, EncodableValue(false) },
        { { 3, 0xFE, 0xFF, 0xFF, 0xFF }, EncodableValue(std::int32_t { -2 }) },
        { { 4, 1, 0, 0, 0, 0, 0, 0, 0 }, EncodableValue(std::int64_t { 1 }) },
        { doubleOne, EncodableValue(1.0) },
        { withText({ 7, 3 }, "a\xC3\xBC"), EncodableValue("aü") },
        { padded300, EncodableValue(std::string(300, 'z')) },
        { { 8, 2, 9, 8 }, EncodableValue(EncodableBytes { 9, 8 }) },
        { list, EncodableValue(EncodableList { EncodableValue(), EncodableValue(true), EncodableValue(1.5) }) },
        { map, EncodableValue(EncodableMap { { EncodableValue("a"), EncodableValue(std::int64_t { 1 } << 40) } }) },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StandardMessageCodec::DecodeMessage(c.bytes.data(), c.bytes.size()), c.expected);
        // And the codec writes the same bytes.
        EXPECT_EQ(StandardMessageCodec::EncodeMessage(c.expected), c.bytes);
    }
}

// Each input must end in CodecError, not in a read past the end or a partial value; trailing bytes
// after a complete value are refused as well.
TEST(StandardCodec, MalformedMessagesAreRefused)
{
    const Bytes cases[] = {
        {}, // nothing
        { 3, 1, 0 }, // int32 cut short
        { 7, 5, 'a', 'b' }, // string longer than the message
        { 12, 200, 0 }, // list of more items than bytes
        { 1, 1 }, // bytes after the value
        { 5, 0 }, // a type the codec does not carry
        { 6, 0, 0, 0 }, // double without its bytes
        { 13, 1, 7, 1, 'k' }, // map key without a value
        { 7, 255, 0xFF, 0xFF, 0xFF, 0xFF },
    };
    for (const auto& bytes : cases) {
        EXPECT_THROW(StandardMessageCodec::DecodeMessage(bytes.data(), bytes.size()), CodecError);
    }
}

// Exactly kMaxNesting levels decode, one more throws CodecError, and so do 100000 levels, without
// running out of stack.
TEST(StandardCodec, NestingIsBoundedNotAStackOverflow)
{
    // n lists, each holding the next; the innermost holds nothing.
    const auto nested = [](int levels, std::uint8_t kind) {
        Bytes bytes;
        for (int i = 0; i < levels; ++i) {
            bytes.push_back(kind);
            // Each count fits in one byte because it is only ever 1 or 0.
            bytes.push_back(i + 1 < levels ? 1 : 0);
            if (kind == 13 && i + 1 < levels) {
                bytes.push_back(0); // the key: null
            }
        }
        return bytes;
    };
    for (const std::uint8_t kind : { std::uint8_t(12), std::uint8_t(13) }) {
        SCOPED_TRACE(kind == 12 ? "lists" : "maps");
        const auto deepest = nested(StandardMessageCodec::kMaxNesting, kind);
        EXPECT_NO_THROW(StandardMessageCodec::DecodeMessage(deepest.data(), deepest.size()));
        const auto deeper = nested(StandardMessageCodec::kMaxNesting + 1, kind);
        EXPECT_THROW(StandardMessageCodec::DecodeMessage(deeper.data(), deeper.size()), CodecError);
        const auto hostile = nested(100000, kind);
        EXPECT_THROW(StandardMessageCodec::DecodeMessage(hostile.data(), hostile.size()), CodecError);
    }
}

// A method call is written as the method name followed by its arguments; null arguments add the
// single 0 byte that decodes to a null value above. A success envelope decodes and re-encodes to
// the same bytes.
TEST(StandardMethodCodec, CallsAndEnvelopes)
{
    const auto call = StandardMethodCodec::EncodeMethodCall(MethodCall { "listen", EncodableValue() });
    auto expectedCall = withText({ 7, 6 }, "listen");
    expectedCall.push_back(0);
    EXPECT_EQ(call, expectedCall);

    const Bytes success = withText({ 0, 7, 2 }, "ok");
    const auto decodedSuccess = StandardMethodCodec::DecodeEnvelope(success.data(), success.size());
    ASSERT_TRUE(decodedSuccess.result.has_value());
    EXPECT_EQ(*decodedSuccess.result, EncodableValue("ok"));
    EXPECT_EQ(StandardMethodCodec::EncodeSuccessEnvelope(EncodableValue("ok")), success);

    // Code, no message, details; a stack trace may follow.
    Bytes error = withText({ 1, 7, 4 }, "code");
    error.insert(error.end(), { 0, 3, 9, 0, 0, 0, 0 });
    const auto decodedError = StandardMethodCodec::DecodeEnvelope(error.data(), error.size());
    ASSERT_TRUE(decodedError.error.has_value());
    EXPECT_EQ(decodedError.error->code, "code");
    EXPECT_FALSE(decodedError.error->message.has_value());
    EXPECT_EQ(decodedError.error->details, EncodableValue(std::int32_t { 9 }));

    // A method name that is an int32 rather than a string is refused, as is an envelope whose
    // first byte is neither of the two used above.
    const Bytes notAName { 3, 1, 0, 0, 0, 0 };
    EXPECT_THROW(StandardMethodCodec::DecodeMethodCall(notAName.data(), notAName.size()), CodecError);
    const Bytes unknownEnvelope { 2, 0 };
    EXPECT_THROW(StandardMethodCodec::DecodeEnvelope(unknownEnvelope.data(), unknownEnvelope.size()), CodecError);
}

} // namespace
