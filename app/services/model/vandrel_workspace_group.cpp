/*
 * Decodes a workspace group and its workspaces in array order, and writes them back in that same
 * order.
 */
#include "app/services/model/vandrel_workspace_group.h"

namespace vandrel::services {

using namespace json_fields;

VandrelWorkspaceGroup VandrelWorkspaceGroup::fromJson(const Json& json)
{
    VandrelWorkspaceGroup group;
    group.id = requireText(json, "id");
    group.name = requireText(json, "name");
    for (const auto& workspace : requireArray(json, "workspaces")) {
        group.workspaces.append(VandrelWorkspace::fromJson(workspace));
    }
    return group;
}

Json VandrelWorkspaceGroup::toJson(bool removeNull) const
{
    Json json = Json::object();
    json["id"] = toStd(id);
    json["name"] = toStd(name);
    // An empty workspace list is still written as an empty array, never left out.
    Json list = Json::array();
    for (const auto& workspace : workspaces) {
        list.push_back(workspace.toJson(removeNull));
    }
    json["workspaces"] = std::move(list);
    return json;
}

} // namespace vandrel::services
