#pragma once

#include "app/services/model/vandrel_organization_setting.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace vandrel::services {

// The organisation's settings, read by the auto-logout guard.
class OrganizationSettingApi {
public:
    virtual ~OrganizationSettingApi() = default;

    virtual QCoro::Task<std::optional<VandrelOrganizationSetting>> getOrganizationSettingWithUserToken(
        QString organization, QString userToken)
        = 0;
};

} // namespace vandrel::services
