/*
 * Declares the api-host ProfileApi implementation, which owns one REST client built from the
 * shared config at construction.
 */
#pragma once

#include "app/services/api/profile_api.h"
#include "app/services/api/rest_client.h"

#include <memory>

namespace vandrel::services {

class RestfulProfileApi : public ProfileApi {
public:
    explicit RestfulProfileApi(
        std::shared_ptr<AppConfig> config, std::chrono::milliseconds timeout = RestClient::kDefaultTimeout);

    QCoro::Task<std::optional<VandrelUser>> getProfile(QString userToken) override;

private:
    std::shared_ptr<AppConfig> m_config;
    RestClient m_client;
};

} // namespace vandrel::services
