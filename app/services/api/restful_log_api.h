/*
 * Declares the api-host LogApi implementation, which owns a REST client built from the shared
 * config and, unlike the admin-host clients, keeps no client token.
 */
#pragma once

#include "app/services/api/log_api.h"
#include "app/services/api/rest_client.h"

#include <memory>

namespace vandrel::services {

class RestfulLogApi : public LogApi {
public:
    explicit RestfulLogApi(
        std::shared_ptr<AppConfig> config, std::chrono::milliseconds timeout = RestClient::kDefaultTimeout);

    QCoro::Task<std::optional<bool>> addLog(QString device, QString location, QString level, QString message,
        QString type, std::optional<QString> userToken = std::nullopt) override;

private:
    std::shared_ptr<AppConfig> m_config;
    RestClient m_client;
};

} // namespace vandrel::services
