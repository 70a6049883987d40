/*
 * Declares the admin-host ActivityApi implementation; the client token is taken from the config
 * once, at construction, and sent in the login-activity body.
 */
#pragma once

#include "app/services/api/activity_api.h"
#include "app/services/api/rest_client.h"

#include <memory>

namespace vandrel::services {

class RestfulActivityApi : public ActivityApi {
public:
    explicit RestfulActivityApi(
        std::shared_ptr<AppConfig> config, std::chrono::milliseconds timeout = RestClient::kDefaultTimeout);

    QCoro::Task<std::optional<bool>> loginActivity(
        QString email, QString hardware, QString os, QString userId, QString version) override;
    QCoro::Task<std::optional<bool>> lastInteraction(QString userToken) override;

private:
    // Must stay declared before m_client and m_clientToken, which the constructor builds from it.
    std::shared_ptr<AppConfig> m_config;
    RestClient m_client;
    QString m_clientToken;
};

} // namespace vandrel::services
