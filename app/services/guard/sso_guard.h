#pragma once

#include "app/services/model/check_idp_result.h"

#include <QString>

namespace vandrel::services {

// Which single-sign-on providers this build can serve and, for the OAuth code flow, which OpenID
// client to use with them.
class SsoGuard {
public:
    virtual ~SsoGuard() = default;

    virtual bool isSupported(const CheckIdpResult& result) const = 0;
    // Code flow only; otherwise UnsupportedOperationError. A provider the table lacks is the caller's
    // error (std::invalid_argument): ask isSupported first.
    virtual QString getClientId(const CheckIdpResult& result) const = 0;
    virtual QString getIssuer(const CheckIdpResult& result) const = 0;
    // The client secret in the clear, deciphered only now.
    virtual QString getClientSecret(const CheckIdpResult& result) const = 0;
    // Implicit flow and Authing only; otherwise UnsupportedOperationError.
    virtual QString getLoginUrl(const CheckIdpResult& result) const = 0;
};

} // namespace vandrel::services
