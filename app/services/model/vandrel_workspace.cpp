/*
 * Reads and writes a workspace's id, name and private flag, all required; the JSON key "private"
 * maps to private_, and removeNull is ignored.
 */
#include "app/services/model/vandrel_workspace.h"

namespace vandrel::services {

using namespace json_fields;

VandrelWorkspace VandrelWorkspace::fromJson(const Json& json)
{
    return { requireText(json, "id"), requireText(json, "name"), requireBool(json, "private") };
}

Json VandrelWorkspace::toJson(bool /*removeNull*/) const
{
    Json json = Json::object();
    json["id"] = toStd(id);
    json["name"] = toStd(name);
    json["private"] = private_;
    return json;
}

} // namespace vandrel::services
