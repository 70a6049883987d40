// Replies nested deeper than any the service sends are refused as no JSON, not followed down until
// the stack runs out.
#include "app/services/api/rest_response.h"
#include "platform/cloud/jwt_payload.h"

#include <gtest/gtest.h>

using vandrel::services::RestResponse;

namespace {

// Builds an object whose "items" member holds the given text inside `levels` nested arrays, so the
// object adds one more level on top; for example, nestedIn("1", 2) gives {"items":[[1]]}.
QByteArray nestedIn(const QByteArray& member, int levels)
{
    return "{\"items\":" + QByteArray(levels, '[') + member + QByteArray(levels, ']') + "}";
}

TEST(ReplyNesting, DeepRepliesAreNoJsonObject)
{
    // Each row pairs a body with whether jsonObject() should yield a value. The 127 and 128 rows
    // sit either side of the depth bound. The text row puts 100000 brackets inside a string, where
    // they must not count as nesting. The object row repeats `{"a":` 100000 / 6 = 16666 times,
    // about 100 KB of openers.
    const struct {
        const char* name;
        QByteArray body;
        bool decoded;
    } cases[] = {
        { "an ordinary reply", R"({"success":true,"item":{"id":"wf-1","tags":[["a"]]}})", true },
        { "nesting up to the bound", nestedIn("1", 127), true },
        { "brackets inside a text do not count", "{\"t\":\"" + QByteArray(100000, '[') + "\"}", true },
        { "one level past the bound", nestedIn("1", 128), false },
        { "a hostile reply", nestedIn("1", 100000), false },
        { "a hostile reply of objects", QByteArray(100000 / 6, ' ').replace(" ", "{\"a\":") + "1}", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RestResponse response;
        response.status = 200;
        response.body = c.body;
        // SCOPED_TRACE above tags a failure with the row's name, because the loop would otherwise
        // report every row at the same line.
        EXPECT_EQ(response.jsonObject().has_value(), c.decoded);
    }
}

TEST(ReplyNesting, ATokenWithADeepPayloadIsNoToken)
{
    // Only the payload is deep: "exp" holds 100000 nested arrays that are closed again.
    const QByteArray payload = "{\"exp\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}";
    // The first and last segments are fixed text. The payload is base64url-encoded as the middle
    // segment, so decoding reaches the nesting only after it takes the token apart.
    const QString token = "e30." + QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding)) + ".sig";
    EXPECT_THROW(vandrel::platform::cloud::JwtPayload::decode(token), vandrel::platform::cloud::JwtFormatError);
}

} // namespace
