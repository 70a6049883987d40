/*
 * Table tests for the string helpers: hex colour parsing, minute-second formatting, email
 * validation and name guessing, and title and capital casing.
 */
#include "app/services/extension/casing_extension.h"
#include "app/services/extension/email_extension.h"
#include "app/services/extension/hex_color.h"
#include "app/services/extension/time_expression.h"

#include <gtest/gtest.h>

using namespace vandrel::services;
using namespace std::chrono_literals;

namespace {

TEST(HexColor, Table)
{
    // Six digits get an opaque ff alpha; with eight digits, the first two are the alpha.
    EXPECT_EQ(HexColor::fromHex("#1A2B3C"), 0xff1a2b3cu);
    EXPECT_EQ(HexColor::fromHex("1A2B3C"), 0xff1a2b3cu);
    EXPECT_EQ(HexColor::fromHex("#801A2B3C"), 0x801a2b3cu);
    EXPECT_EQ(HexColor::fromHex("801a2b3c"), 0x801a2b3cu);
    // A '#' is accepted only as the first character, and the digit count must be six or eight.
    for (const char* bad : { "", "#", "#12345G", "12#456", "#0x1234", " 123456", "#1234567890" }) {
        EXPECT_THROW(HexColor::fromHex(QString::fromLatin1(bad)), HexFormatError) << bad;
    }
}

TEST(TimeExpression, MinuteSecond)
{
    // Partial seconds are dropped, and minutes do not roll over into hours.
    EXPECT_EQ(TimeExpression::toStringMinuteSecond(59900ms), QStringLiteral("00:59"));
    EXPECT_EQ(TimeExpression::toStringMinuteSecond(3725s), QStringLiteral("62:05"));
    EXPECT_EQ(TimeExpression::toStringMinuteSecond(0ms), QStringLiteral("00:00"));
}

TEST(EmailExtension, IsValidEmail)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // Quoted local parts and bracketed IP domains pass. These fail: a one-letter top-level domain,
    // a newline at either end, spaces, a domain without a dot, an empty local part and doubled
    // dots.
    const Case cases[] = {
        { "a@b.co", true },
        { "first.last+tag@sub.example.com", true },
        { "\"quoted name\"@example.com", true },
        { "user@[192.168.0.1]", true },
        { "a@b.c", false },
        { "a@b.co\n", false },
        { "\na@b.co", false },
        { "a b@c.co", false },
        { "a@b", false },
        { "@b.co", false },
        { "a..b@c.co", false },
        { "", false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EmailExtension::isValidEmail(QString::fromUtf8(c.text)), c.valid) << c.text;
    }
}

TEST(EmailExtension, GuessEmailName)
{
    struct Case {
        const char* email;
        const char* name;
    };
    // Dots, underscores and hyphens split words, and a plus tag is dropped. Each word gets a
    // capital, with the rest lowered.
    const Case cases[] = {
        { "john.smith+test@example.com", "John Smith" },
        { "mary_ann-lee@example.com", "Mary Ann Lee" },
        { "JOHN@example.com", "John" },
        { "ann@dev@example.com", "Annexample Com" },
        { "", "" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EmailExtension::guessEmailName(QString::fromUtf8(c.email)), QString::fromUtf8(c.name)) << c.email;
    }
}

TEST(CasingExtension, Table)
{
    // Runs of spaces collapse to one, and each word is reset to a capital followed by lower case.
    EXPECT_EQ(CasingExtension::toTitleCase("hello   wORLD"), QStringLiteral("Hello World"));
    EXPECT_EQ(CasingExtension::toCapitalized(""), QString());
    EXPECT_EQ(CasingExtension::toCapitalized("éCOLE"), QStringLiteral("École"));
    // A first character outside the Basic Multilingual Plane leaves the string unchanged.
    EXPECT_EQ(CasingExtension::toCapitalized(QStringLiteral("𝔞bc")), QStringLiteral("𝔞bc"));
}

} // namespace
