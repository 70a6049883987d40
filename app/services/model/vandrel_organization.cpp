/*
 * Reads and writes the organisation's three texts. Each is required on read, and toJson writes all
 * three and ignores removeNull.
 */
#include "app/services/model/vandrel_organization.h"

namespace vandrel::services {

using namespace json_fields;

VandrelOrganization VandrelOrganization::fromJson(const Json& json)
{
    return { requireText(json, "id"), requireText(json, "generation"), requireText(json, "name") };
}

Json VandrelOrganization::toJson(bool /*removeNull*/) const
{
    Json json = Json::object();
    json["id"] = toStd(id);
    json["generation"] = toStd(generation);
    json["name"] = toStd(name);
    return json;
}

} // namespace vandrel::services
