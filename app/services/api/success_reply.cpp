/*
 * Accepts a reply only when the response was accepted, its body is a JSON object, and its success
 * member is the boolean true. A success given as the string "true" or the number 1 is refused.
 */
#include "app/services/api/success_reply.h"

namespace vandrel::services {

std::optional<Json> successReply(const RestResponse& response)
{
    if (!response.accepted) {
        return std::nullopt;
    }
    auto json = response.jsonObject();
    if (!json) {
        return std::nullopt;
    }
    const auto success = json->find("success");
    if (success == json->end() || !success->is_boolean() || !success->get<bool>()) {
        return std::nullopt;
    }
    return json;
}

} // namespace vandrel::services
