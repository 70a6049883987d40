/*
 * Declares the admin-host implementation of OrganizationSettingApi, holding the shared config, its
 * own REST client and the client token fixed at construction.
 */
#pragma once

#include "app/services/api/organization_setting_api.h"
#include "app/services/api/rest_client.h"

#include <memory>

namespace vandrel::services {

class RestfuOrganizationSettingApi : public OrganizationSettingApi {
public:
    explicit RestfuOrganizationSettingApi(
        std::shared_ptr<AppConfig> config, std::chrono::milliseconds timeout = RestClient::kDefaultTimeout);

    QCoro::Task<std::optional<VandrelOrganizationSetting>> getOrganizationSettingWithUserToken(
        QString organization, QString userToken) override;

private:
    // Declared first because the constructor builds the client and token from it.
    std::shared_ptr<AppConfig> m_config;
    RestClient m_client;
    QString m_clientToken;
};

} // namespace vandrel::services
