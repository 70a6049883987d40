/*
 * Decodes the stored body as JSON on demand and yields a value only for a well-formed object.
 */
#include "app/services/api/rest_response.h"
#include "platform/cloud/reply_json.h"

namespace vandrel::services {

std::optional<Json> RestResponse::jsonObject() const
{
    auto json = platform::cloud::parseReply<Json>(body);
    if (json.is_discarded() || !json.is_object()) {
        return std::nullopt;
    }
    return json;
}

} // namespace vandrel::services
