#pragma once

#include <QByteArray>
#include <nlohmann/json.hpp>

#include <string_view>

namespace vandrel::platform::cloud {

// Replies and tokens come from outside. Copying, printing and comparing a parsed value recurse once
// per level of nesting, so a text nested deeper than any real reply is refused before it is parsed.
constexpr int kMaxReplyNesting = 128;

bool nestsDeeperThan(std::string_view text, int levels);

// The text as JSON; a discarded value when it is not JSON or nests deeper than kMaxReplyNesting.
template <typename JsonType> JsonType parseReply(std::string_view text)
{
    if (nestsDeeperThan(text, kMaxReplyNesting)) {
        return JsonType(JsonType::value_t::discarded);
    }
    return JsonType::parse(text.begin(), text.end(), nullptr, false);
}

template <typename JsonType> JsonType parseReply(const QByteArray& text)
{
    return parseReply<JsonType>(std::string_view(text.constData(), std::size_t(text.size())));
}

} // namespace vandrel::platform::cloud
