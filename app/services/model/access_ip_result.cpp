/*
 * Converts the IP-access check's item between JSON and AccessIpResult. Reading requires both
 * fields, and removeNull changes nothing because neither is optional.
 */
#include "app/services/model/access_ip_result.h"

namespace vandrel::services {

using namespace json_fields;

AccessIpResult AccessIpResult::fromJson(const Json& json)
{
    return { requireBool(json, "allowed"), requireText(json, "clientIP") };
}

Json AccessIpResult::toJson(bool /*removeNull*/) const
{
    Json json = Json::object();
    json["allowed"] = allowed;
    json["clientIP"] = toStd(clientIP);
    return json;
}

} // namespace vandrel::services
