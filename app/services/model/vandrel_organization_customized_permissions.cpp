/*
 * Decodes the organisation's permissions, turning the timeout text into whole minutes, and encodes
 * them back with the timeout written as a number.
 */
#include "app/services/model/vandrel_organization_customized_permissions.h"

namespace vandrel::services {

using namespace json_fields;

VandrelOrganizationCustomizedPermissions VandrelOrganizationCustomizedPermissions::fromJson(const Json& json)
{
    expectObject(json, "customizedPermissions");
    VandrelOrganizationCustomizedPermissions permissions;
    permissions.allowAutoLogout = optionalBool(json, "allowAutoLogout");
    if (const auto text = optionalText(json, "autoLogoutTimeout")) {
        bool ok = false;
        // Trimmed, then parsed in base 10: " 15 " gives 15, while "15m" fails toInt, leaving the
        // timeout empty.
        const int minutes = text->trimmed().toInt(&ok, 10);
        if (ok) {
            permissions.autoLogoutTimeout = minutes;
        }
    }
    return permissions;
}

Json VandrelOrganizationCustomizedPermissions::toJson(bool removeNull) const
{
    Json json = Json::object();
    putOptionalBool(json, "allowAutoLogout", allowAutoLogout, removeNull);
    // Written as an int, not as the text it was read from, so a round trip changes its JSON type.
    putOptional(json, "autoLogoutTimeout", autoLogoutTimeout, removeNull, [](int v) { return v; });
    return json;
}

} // namespace vandrel::services
