/*
 * Encodes a workflow language: id is always written, and an empty name follows removeNull.
 */
#include "app/services/model/workflow_language.h"

namespace vandrel::services {

using namespace json_fields;

Json WorkflowLanguage::toJson(bool removeNull) const
{
    Json json = Json::object();
    json["id"] = toStd(id);
    putOptionalText(json, "name", name, removeNull);
    return json;
}

} // namespace vandrel::services
