#pragma once

#include "app/plugins/sso_bridge/open_id_configuration.h"
#include "app/plugins/sso_bridge/open_id_credential.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

class QNetworkAccessManager;

namespace vandrel::app_plugins {

// The two requests the single sign-on sends itself: the provider's discovery document and the
// exchange of an authorization code for tokens.
class ApiService {
public:
    static constexpr std::chrono::milliseconds kTimeout { 30000 };

    explicit ApiService(std::chrono::milliseconds timeout = kTimeout);
    ~ApiService();
    ApiService(const ApiService&) = delete;
    ApiService& operator=(const ApiService&) = delete;

    // GET issuer (one trailing "/" removed) + "/.well-known/openid-configuration"; none unless 200
    // with a usable document.
    QCoro::Task<std::optional<OpenIdConfiguration>> getOpenIdConfig(QString issuer);

    // A form-encoded POST; none unless 200 with an "id_token". The endpoint must be https (http only
    // on a loopback host): the form carries the client secret and the answer the tokens.
    QCoro::Task<std::optional<OpenIdCredential>> postToTokenEndpoint(
        QString tokenEndpoint, std::vector<std::pair<QString, QString>> fields);

    // True for https, and for http on a loopback host.
    static bool isSecureEndpoint(const QUrl& url);

private:
    std::chrono::milliseconds m_timeout;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

} // namespace vandrel::app_plugins
