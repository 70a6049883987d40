#pragma once

#include "app/services/model/check_idp_result.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace vandrel::services {

// Sign-in support on the admin host: which identity provider an organisation uses, the exchange
// of a single-sign-on credential for a custom token, and the password-reset mail.
class AuthApi {
public:
    virtual ~AuthApi() = default;

    // Null when the organisation has no single sign-on; throws VandrelApiException (admin) when
    // the lookup itself failed.
    virtual QCoro::Task<std::optional<CheckIdpResult>> checkIdpByDomain(QString hostname) = 0;
    virtual QCoro::Task<std::optional<CheckIdpResult>> checkIdpByEmail(QString email) = 0;
    // The custom token (empty when the reply carries none); null on failure.
    virtual QCoro::Task<std::optional<QString>> validateOAuth(
        QString idToken, std::optional<QString> accessToken = std::nullopt)
        = 0;
    // True when the mail was sent, false for another accepted status, null on failure.
    virtual QCoro::Task<std::optional<bool>> requestPasswordResetEmail(QString email, QString languageCode) = 0;
};

} // namespace vandrel::services
