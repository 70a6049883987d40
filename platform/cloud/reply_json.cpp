#include "platform/cloud/reply_json.h"

namespace vandrel::platform::cloud {

// Counts how deeply brackets nest without parsing the text, so parseReply can refuse text that
// nests too deeply before nlohmann json reads it.
bool nestsDeeperThan(std::string_view text, int levels)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        // Brackets inside string literals do not count, and a backslash skips the next character
        // so that \" does not end the string.
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Stops at the first bracket past the limit; with levels 2, "[[[" returns true at the
            // third bracket. Unbalanced closers drive depth negative and are left for the parser
            // to reject.
            if (++depth > levels) {
                return true;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace vandrel::platform::cloud
