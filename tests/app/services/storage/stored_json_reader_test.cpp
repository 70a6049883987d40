/*
 * Checks the fast reader for stored JSON against parseJson over a table of texts, each marked with
 * whether the fast reader should accept it. Where the fast reader accepts, its value and its dump
 * must equal parseJson's. readStoredJson must succeed exactly when parseJson does and dump the
 * same text.
 */
#include "app/services/storage/stored_json_reader.h"

#include <gtest/gtest.h>

using namespace vandrel::services;

namespace {

struct Case {
    const char* what;
    std::string text;
    // False where the fast reader is expected to leave the text to parseJson.
    bool plain;
};

// Declined on purpose: exponents, negative zero, integers past 15 digits, and a whole real past
// 2^53 (here 2^53 + 1, which a double cannot hold). Also declined are repeated or non-ASCII member
// names, top-level values that are neither object nor array, and malformed text.
std::vector<Case> cases()
{
    return {
        { "upload task",
            R"({"id":"0b7e","name":"Montage – Schritt 3 \"quoted\" \\ \/ \u00e9\ud83d\ude00 你好","languageId":"de-de",)"
            R"("workspaceIsPrivate":false,"video":"/v.mp4","isCamera":true,"videoDuration":187.433333,)"
            R"("succeed":false,"errorCode":330,"workflowId":null,"failed":true})",
            true },
        { "store file as earlier builds indented it",
            "{\n  \"SecureLocalStorage_A\": [\n    \"YWJj\",\n    \"ZGVm\"\n  ],\r\n\t\"b\": true, \"c\": [] }", true },
        { "members come back in name order", R"({"b":1,"a":{"d":[1,2.5,-3],"c":{}},"A":"x"})", true },
        { "array at the top", R"([1,"two",[false,null],{"k":-0.25}])", true },
        { "control escapes", R"({"t":"\b\f\n\r\t\u0000\u001f"})", true },
        { "largest integer kept exact", R"({"n":999999999999999,"m":-999999999999999})", true },
        { "fractions", R"({"a":0.1,"c":-12.48,"d":1.7976931348623157,"e":187.433333})", true },
        { "whole reals are integers to Qt", R"({"a":4.0,"b":-330.000,"c":0.0})", true },
        { "whole real beyond exact integers", R"({"n":9007199254740993.0})", false },
        { "negative zero real", R"({"n":-0.0})", false },
        { "exponent", R"({"n":1e3})", false },
        { "long integer", R"({"n":12345678901234567890})", false },
        { "negative zero", R"({"n":-0})", false },
        { "repeated member", R"({"a":1,"a":2})", false },
        { "member name not ASCII", R"({"é":1,"z":2})", false },
        { "not a document", R"("text")", false },
        { "number at the top", "42", false },
        { "empty", "", false },
        { "unterminated text", R"({"a":"b)", false },
        { "unterminated object", R"({"a":1)", false },
        { "trailing comma", R"({"a":1,})", false },
        { "garbage after the document", R"({"a":1} x)", false },
        { "raw control character", "{\"a\":\"b\nc\"}", false },
        { "lone surrogate", R"({"a":"\ud800"})", false },
        { "bad escape", R"({"a":"\x41"})", false },
        { "invalid UTF-8", "{\"a\":\"\xC3\x28\"}", false },
        { "overlong UTF-8", "{\"a\":\"\xC0\xAF\"}", false },
        { "encoded surrogate", "{\"a\":\"\xED\xA0\x80\"}", false },
        { "leading zero", R"({"n":012})", false },
        { "bare fraction point", R"({"n":1.})", false },
        { "misspelt word", R"({"a":tru})", false },
    };
}

// Whatever the fast reader accepts it reads exactly as parseJson does (member order, integers
// against reals, every text byte), and the queue's and the store's own texts never fall back to
// the slow way.
TEST(StoredJsonReader, ReadsWhatParseJsonReadsOrDeclines)
{
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.what);
        const auto utf8 = QByteArray::fromStdString(c.text);
        // The fast reader takes std::string; the other two take the same bytes as a QByteArray.
        const auto fast = readStoredJsonFast(c.text);
        const auto reference = parseJson(utf8);
        EXPECT_EQ(fast.has_value(), c.plain);
        if (fast) {
            ASSERT_TRUE(reference.has_value());
            EXPECT_EQ(*fast, *reference);
            // Dumps are compared as well as values, so member order and integer-versus-real form
            // in the output must also agree.
            EXPECT_EQ(fast->dump(), reference->dump());
        }
        const auto combined = readStoredJson(utf8);
        // The combined reader must match parseJson's success even where the fast reader declines.
        ASSERT_EQ(combined.has_value(), reference.has_value());
        if (combined) {
            EXPECT_EQ(combined->dump(), reference->dump());
        }
    }
}

} // namespace
