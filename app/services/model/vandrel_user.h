#pragma once

#include "app/services/model/vandrel_organization.h"

#include <optional>

namespace vandrel::services {

// The signed-in user as the profile call returns it.
struct VandrelUser {
    QString id;
    QString displayName;
    QString email;
    // The organisation's id: the object-storage folder and the workflow's organisation.
    QString organization;
    VandrelOrganization organizationInfo;
    // A storage URL that is signed before display.
    std::optional<QString> avatar;
    QString role;

    static VandrelUser fromJson(const Json& json);
    Json toJson(bool removeNull = true) const;
};

} // namespace vandrel::services
