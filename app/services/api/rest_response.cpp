#include "app/services/api/rest_response.h"

namespace vandrel::services {

std::optional<Json> RestResponse::jsonObject() const
{
    auto json = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return std::nullopt;
    }
    return json;
}

} // namespace vandrel::services
