/*
 * Declares the admin-host AuthApi implementation, which keeps the shared config, one REST client
 * for the admin host, the web host's base URL and the client token, all fixed at construction.
 */
#pragma once

#include "app/services/api/auth_api.h"
#include "app/services/api/rest_client.h"

#include <memory>

namespace vandrel::services {

class RestfulAuthApi : public AuthApi {
public:
    explicit RestfulAuthApi(
        std::shared_ptr<AppConfig> config, std::chrono::milliseconds timeout = RestClient::kDefaultTimeout);

    QCoro::Task<std::optional<CheckIdpResult>> checkIdpByDomain(QString hostname) override;
    QCoro::Task<std::optional<CheckIdpResult>> checkIdpByEmail(QString email) override;
    QCoro::Task<std::optional<QString>> validateOAuth(
        QString idToken, std::optional<QString> accessToken = std::nullopt) override;
    QCoro::Task<std::optional<bool>> requestPasswordResetEmail(QString email, QString languageCode) override;

private:
    // Shared by both lookups; key names the body field that carries value.
    QCoro::Task<std::optional<CheckIdpResult>> checkIdp(const char* key, QString value);
    // Throws the admin exception on failure; it only reads the response and the config.
    std::optional<CheckIdpResult> readIdp(const RestResponse& response) const;

    std::shared_ptr<AppConfig> m_config;
    RestClient m_client;
    QString m_webBaseUrl;
    QString m_clientToken;
};

} // namespace vandrel::services
