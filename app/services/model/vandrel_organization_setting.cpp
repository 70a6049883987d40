/*
 * Decodes the organisation settings, handing the two nested objects to their own types, and
 * encodes them back, passing the same removeNull down to every level.
 */
#include "app/services/model/vandrel_organization_setting.h"

namespace vandrel::services {

using namespace json_fields;

VandrelOrganizationSetting VandrelOrganizationSetting::fromJson(const Json& json)
{
    expectObject(json, "organisation settings");
    VandrelOrganizationSetting setting;
    setting.employeeIdLogin = optionalBool(json, "employeeIdLogin");
    setting.employeeIdMPEnabled = optionalBool(json, "employeeIdMPEnabled");
    // A nested object is decoded only when presentValue returns a pointer; otherwise the optional
    // stays empty, and toJson then hands that case to putOptional with removeNull.
    if (const auto* features = presentValue(json, "customFeatures")) {
        setting.customFeatures = VandrelOrganizationCustomizedFeatures::fromJson(*features);
    }
    if (const auto* permissions = presentValue(json, "customizedPermissions")) {
        setting.customizedPermissions = VandrelOrganizationCustomizedPermissions::fromJson(*permissions);
    }
    return setting;
}

Json VandrelOrganizationSetting::toJson(bool removeNull) const
{
    Json json = Json::object();
    putOptionalBool(json, "employeeIdLogin", employeeIdLogin, removeNull);
    putOptionalBool(json, "employeeIdMPEnabled", employeeIdMPEnabled, removeNull);
    // The lambda captures removeNull so that nested switches follow the same rule as this level.
    putOptional(json, "customFeatures", customFeatures, removeNull,
        [removeNull](const auto& v) { return v.toJson(removeNull); });
    putOptional(json, "customizedPermissions", customizedPermissions, removeNull,
        [removeNull](const auto& v) { return v.toJson(removeNull); });
    return json;
}

} // namespace vandrel::services
