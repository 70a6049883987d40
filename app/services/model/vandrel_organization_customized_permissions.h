#pragma once

#include "app/services/model/json_fields.h"

#include <optional>

namespace vandrel::services {

struct VandrelOrganizationCustomizedPermissions {
    // Only true enables the auto-logout guard.
    std::optional<bool> allowAutoLogout;
    // Minutes. The service sends it as a text; a text that is no integer gives no timeout.
    std::optional<int> autoLogoutTimeout;

    static VandrelOrganizationCustomizedPermissions fromJson(const Json& json);
    Json toJson(bool removeNull = true) const;
};

} // namespace vandrel::services
