/*
 * Decodes the user returned by the profile call. Every text except avatar is required, and
 * organizationInfo must be an object, which VandrelOrganization decodes.
 */
#include "app/services/model/vandrel_user.h"

namespace vandrel::services {

using namespace json_fields;

VandrelUser VandrelUser::fromJson(const Json& json)
{
    VandrelUser user;
    user.id = requireText(json, "id");
    user.displayName = requireText(json, "displayName");
    user.email = requireText(json, "email");
    user.organization = requireText(json, "organization");
    user.organizationInfo = VandrelOrganization::fromJson(requireObject(json, "organizationInfo"));
    user.avatar = optionalText(json, "avatar");
    user.role = requireText(json, "role");
    return user;
}

Json VandrelUser::toJson(bool removeNull) const
{
    Json json = Json::object();
    json["id"] = toStd(id);
    json["displayName"] = toStd(displayName);
    json["email"] = toStd(email);
    json["organization"] = toStd(organization);
    json["organizationInfo"] = organizationInfo.toJson(removeNull);
    // Only avatar follows removeNull; every other key is always written, because the
    // organisation's own toJson ignores the flag.
    putOptionalText(json, "avatar", avatar, removeNull);
    json["role"] = toStd(role);
    return json;
}

} // namespace vandrel::services
