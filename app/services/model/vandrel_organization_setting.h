/*
 * The organisation settings: two employee-id switches plus optional nested features and
 * permissions, each kept optional so an absent key stays distinct from false or default values.
 */
#pragma once

#include "app/services/model/vandrel_organization_customized_features.h"
#include "app/services/model/vandrel_organization_customized_permissions.h"

namespace vandrel::services {

// The organisation's settings; the auto-logout guard reads its permissions.
struct VandrelOrganizationSetting {
    std::optional<bool> employeeIdLogin;
    std::optional<bool> employeeIdMPEnabled;
    std::optional<VandrelOrganizationCustomizedFeatures> customFeatures;
    std::optional<VandrelOrganizationCustomizedPermissions> customizedPermissions;

    static VandrelOrganizationSetting fromJson(const Json& json);
    Json toJson(bool removeNull = true) const;
};

} // namespace vandrel::services
