/*
 * Parses stored JSON with a single-pass Reader that builds Json values directly, and hands any
 * text it declines to parseJson. Reader moves a cursor over borrowed bytes. document requires one
 * object or array with nothing after it, readValue dispatches on the first byte, and each read
 * function either moves the cursor past what it consumed or returns false. Because a declined text
 * still gets parsed by parseJson, the reader refuses every form where its own result could differ
 * from parseJson's. These include exponents, member names that are not ASCII or appear twice,
 * negative zero, and whole numbers too large to stay exact.
 */
#include "app/services/storage/stored_json_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vandrel::services {

namespace {

// Deeper documents are left to parseJson.
constexpr int kMaxDepth = 64;
// Integers up to this many digits are exact in every representation both readers may choose.
constexpr std::size_t kMaxIntegerDigits = 15;
// This is 2^53. Above it, not every whole number can be held exactly as a double, so a whole real
// with at least this magnitude is declined.
constexpr double kLargestExactReal = 9007199254740992.0;

// True for the bytes JSON writes unescaped between quotes: 0x20 through 0x7F except quote and
// backslash. Control bytes and every byte from 0x80 up map to false.
constexpr auto kPlainBytes = [] {
    std::array<bool, 256> plain {};
    for (int byte = 0x20; byte < 0x80; ++byte) {
        plain[static_cast<std::size_t>(byte)] = byte != '"' && byte != '\\';
    }
    return plain;
}();

bool isPlain(char c)
{
    // The cast makes bytes from 0x80 up index 128 to 255 instead of becoming negative.
    return kPlainBytes[static_cast<unsigned char>(c)];
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (isDigit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // Any non-hex byte yields -1, which readHex treats as failure.
    return -1;
}

// Picks the 1 to 4 byte form by range. Example: 0xE9 becomes 0xC3 (0xC0 | 3) then 0xA9 (0x80 |
// 0x29). readEscape only passes values up to 0x10FFFF that are never a lone surrogate.
void appendUtf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Holds only a cursor and an end pointer into borrowed bytes, so the text must outlive the reader.
// After a failed read the cursor position means nothing.
class Reader {
public:
    explicit Reader(std::string_view text)
        : m_at(text.data())
        , m_end(text.data() + text.size())
    {
    }

    std::optional<Json> document()
    {
        skipBlanks();
        // A bare text, number or word at the top level is declined here and left to parseJson.
        if (m_at == m_end || (*m_at != '{' && *m_at != '[')) {
            return std::nullopt;
        }
        Json value;
        if (!readValue(value, 0)) {
            return std::nullopt;
        }
        skipBlanks();
        // Anything after the closing bracket other than blanks declines the whole document.
        if (m_at != m_end) {
            return std::nullopt;
        }
        return value;
    }

private:
    void skipBlanks()
    {
        // Only the four JSON whitespace bytes are skipped.
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t')) {
            ++m_at;
        }
    }

    bool take(char c)
    {
        // Skips blanks first, so whitespace may surround any separator or closing bracket.
        skipBlanks();
        if (m_at == m_end || *m_at != c) {
            return false;
        }
        ++m_at;
        return true;
    }

    bool readValue(Json& out, int depth)
    {
        skipBlanks();
        // The top value has depth 0, and each object or array adds 1 for its contents. A value
        // deeper than kMaxDepth is declined, which bounds the recursion.
        if (m_at == m_end || depth > kMaxDepth) {
            return false;
        }
        switch (*m_at) {
        case '{':
            return readObject(out, depth);
        case '[':
            return readArray(out, depth);
        case '"': {
            std::string text;
            if (!readText(text)) {
                return false;
            }
            out = std::move(text);
            return true;
        }
        case 't':
            return readWord("true", out, true);
        case 'f':
            return readWord("false", out, false);
        case 'n':
            return readWord("null", out, nullptr);
        default:
            // Any unexpected byte also ends up here, where readNumber rejects it because it needs
            // a digit.
            return readNumber(out);
        }
    }

    template <typename T> bool readWord(std::string_view word, Json& out, T value)
    {
        // The whole word must match, so "tru" fails. A letter right after the word is not checked
        // here, but it makes the following take or the end check fail.
        if (static_cast<std::size_t>(m_end - m_at) < word.size() || std::string_view(m_at, word.size()) != word) {
            return false;
        }
        m_at += word.size();
        out = value;
        return true;
    }

    bool readObject(Json& out, int depth)
    {
        ++m_at;
        std::vector<std::pair<std::string, Json>> members;
        if (!take('}')) {
            do {
                skipBlanks();
                std::string name;
                // A member name must be a quoted text followed by a colon. An unquoted or missing
                // name declines the object.
                if (m_at == m_end || *m_at != '"' || !readText(name) || !take(':')) {
                    return false;
                }
                // Qt orders members by their UTF-16 names, which only ASCII names share with byte order.
                if (std::any_of(
                        name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
                    return false;
                }
                Json value;
                if (!readValue(value, depth + 1)) {
                    return false;
                }
                members.emplace_back(std::move(name), std::move(value));
            } while (take(','));
            if (!take('}')) {
                return false;
            }
        }
        // Ordered by pointer, which moves less than the members themselves.
        std::vector<std::pair<std::string, Json>*> ordered;
        ordered.reserve(members.size());
        for (auto& member : members) {
            ordered.push_back(&member);
        }
        // For ASCII names, sorting by byte order gives the same order as Qt. Sorting pointers
        // leaves the members vector untouched, and adjacent_find then finds duplicates. Example:
        // {"b":1,"a":2,"b":3} sorts to a, b, b and is declined.
        std::sort(ordered.begin(), ordered.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
        const auto repeated = std::adjacent_find(
            ordered.begin(), ordered.end(), [](const auto* a, const auto* b) { return a->first == b->first; });
        if (repeated != ordered.end()) {
            return false;
        }
        // The cast below treats the object type as a vector of pairs, so the members are appended
        // in sorted order with no lookup per insertion.
        out = Json::object();
        // The members are known to be distinct: appended as they are, without a search each.
        auto& object = static_cast<std::vector<std::pair<const std::string, Json>>&>(out.get_ref<Json::object_t&>());
        object.reserve(ordered.size());
        for (auto* member : ordered) {
            // The names and values are moved out. The members vector is not used after this.
            object.emplace_back(std::move(member->first), std::move(member->second));
        }
        return true;
    }

    bool readArray(Json& out, int depth)
    {
        ++m_at;
        out = Json::array();
        // Elements are built in place inside the output array. If the read fails, the partly
        // filled value is discarded along with the false result.
        auto& elements = out.get_ref<Json::array_t&>();
        if (take(']')) {
            return true;
        }
        do {
            if (!readValue(elements.emplace_back(), depth + 1)) {
                return false;
            }
        } while (take(','));
        // A trailing comma such as "[1,]" fails earlier, because readValue on the bracket goes to
        // readNumber.
        return take(']');
    }

    // From the opening quote to past the closing one.
    bool readText(std::string& out)
    {
        // Skips the opening quote.
        ++m_at;
        for (;;) {
            const char* run = m_at;
            while (m_at != m_end && isPlain(*m_at)) {
                ++m_at;
            }
            // Each run of plain bytes is appended in one call instead of byte by byte.
            out.append(run, m_at);
            if (m_at == m_end) {
                return false;
            }
            const auto c = static_cast<unsigned char>(*m_at);
            if (c == '"') {
                ++m_at;
                return true;
            }
            if (c == '\\') {
                if (!readEscape(out)) {
                    return false;
                }
            } else if (c >= 0x80) {
                if (!readMultiByte(out)) {
                    return false;
                }
            } else {
                // An unescaped control byte below 0x20 is not valid inside a JSON text.
                return false;
            }
        }
    }

    bool readEscape(std::string& out)
    {
        ++m_at;
        if (m_at == m_end) {
            return false;
        }
        const char c = *m_at++;
        switch (c) {
        case '"':
        case '\\':
        case '/':
            out += c;
            return true;
        case 'b':
            out += '\b';
            return true;
        case 'f':
            out += '\f';
            return true;
        case 'n':
            out += '\n';
            return true;
        case 'r':
            out += '\r';
            return true;
        case 't':
            out += '\t';
            return true;
        case 'u':
            break;
        default:
            return false;
        }
        std::uint32_t code = 0;
        if (!readHex(code)) {
            return false;
        }
        if (code >= 0xD800 && code <= 0xDBFF) {
            std::uint32_t low = 0;
            if (m_end - m_at < 2 || m_at[0] != '\\' || m_at[1] != 'u') {
                return false;
            }
            m_at += 2;
            if (!readHex(low) || low < 0xDC00 || low > 0xDFFF) {
                return false;
            }
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            // A low surrogate with no high surrogate before it is rejected.
            return false;
        }
        appendUtf8(out, code);
        return true;
    }

    bool readHex(std::uint32_t& code)
    {
        // Needs four hex digits. A shorter tail before the end of the input fails.
        if (m_end - m_at < 4) {
            return false;
        }
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexValue(*m_at++);
            if (digit < 0) {
                return false;
            }
            code = code * 16 + static_cast<std::uint32_t>(digit);
        }
        return true;
    }

    // One well-formed UTF-8 sequence, copied as it is.
    bool readMultiByte(std::string& out)
    {
        const auto lead = static_cast<unsigned char>(*m_at);
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        // Only well-formed UTF-8 is accepted. The second-byte range is narrowed for lead E0
        // (overlong forms), ED (surrogates), F0 (overlong forms) and F4 (beyond U+10FFFF). Leads
        // C0, C1, F5 to FF and stray continuation bytes are rejected.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (m_end - m_at < length) {
            return false;
        }
        for (int i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(m_at[i]);
            // Only the first continuation byte uses the narrowed range. The later ones must be
            // 0x80 to 0xBF.
            if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
                return false;
            }
        }
        out.append(m_at, static_cast<std::size_t>(length));
        m_at += length;
        return true;
    }

    bool readNumber(Json& out)
    {
        const char* start = m_at;
        if (m_at != m_end && *m_at == '-') {
            ++m_at;
        }
        const char* digits = m_at;
        while (m_at != m_end && isDigit(*m_at)) {
            ++m_at;
        }
        const auto integerDigits = static_cast<std::size_t>(m_at - digits);
        // At least one digit, with no leading zero: "0" and "0.5" pass, while "01" and "-" fail.
        if (integerDigits == 0 || (integerDigits > 1 && *digits == '0')) {
            return false;
        }
        bool fraction = false;
        if (m_at != m_end && *m_at == '.') {
            ++m_at;
            const char* fractionDigits = m_at;
            while (m_at != m_end && isDigit(*m_at)) {
                ++m_at;
            }
            if (m_at == fractionDigits) {
                return false;
            }
            fraction = true;
        }
        // Exponents are never read here, so they always go to parseJson.
        if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
            return false;
        }
        if (fraction) {
            double value = 0;
            if (std::from_chars(start, m_at, value).ptr != m_at) {
                return false;
            }
            // A value with a true fractional part stays a double.
            if (value != std::trunc(value)) {
                out = value;
                return true;
            }
            // Qt keeps a whole real as an integer too; far from zero, or a negative zero, which it may not.
            if (std::abs(value) >= kLargestExactReal || (value == 0 && std::signbit(value))) {
                return false;
            }
            // A whole real such as "3.0" becomes the integer 3, matching what parseJson gives.
            out = static_cast<std::int64_t>(value);
            return true;
        }
        // A negative zero is a real to Qt.
        if (integerDigits > kMaxIntegerDigits || (*start == '-' && *digits == '0')) {
            return false;
        }
        std::int64_t value = 0;
        // from_chars accepts the leading minus for a signed type and must consume exactly the text
        // that was scanned.
        if (std::from_chars(start, m_at, value).ptr != m_at) {
            return false;
        }
        out = value;
        return true;
    }

    const char* m_at;
    const char* m_end;
};

} // namespace

bool isPlainJsonText(std::string_view text)
{
    // True for the empty text.
    return std::all_of(text.begin(), text.end(), isPlain);
}

std::optional<Json> readStoredJsonFast(std::string_view utf8)
{
    return Reader(utf8).document();
}

std::optional<Json> readStoredJson(const QByteArray& utf8)
{
    // The fast reader runs first. Only a text it declines also goes through parseJson, so that
    // text is partly read twice.
    if (auto json = readStoredJsonFast(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())))) {
        return json;
    }
    return parseJson(utf8);
}

} // namespace vandrel::services
