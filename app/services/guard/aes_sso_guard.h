#pragma once

#include "app/services/guard/sso_guard.h"
#include "app/services/storage/aes_cipher.h"

#include <map>

namespace vandrel::services {

class FlavorConfiguration;

// The provider table of the flavour configuration ("sso.providers": provider id -> clientId, issuer,
// clientSecret), whose secrets are kept as base64 AES-256-CBC cipher text under the local store's key
// and vector ("localStorage.cipherKey", "localStorage.cipherIv").
class AesSsoGuard : public SsoGuard {
public:
    struct Provider {
        QString clientId;
        QString issuer;
        // Base64 of the cipher text.
        QString clientSecret;
    };

    // Throws ConfigurationError when the table, the key or the vector is missing or malformed.
    explicit AesSsoGuard(const FlavorConfiguration& configuration);

    bool isSupported(const CheckIdpResult& result) const override;
    QString getClientId(const CheckIdpResult& result) const override;
    QString getIssuer(const CheckIdpResult& result) const override;
    QString getClientSecret(const CheckIdpResult& result) const override;
    QString getLoginUrl(const CheckIdpResult& result) const override;

private:
    const Provider& codeFlowProvider(const CheckIdpResult& result, const char* operation) const;

    std::map<QString, Provider> m_providers;
    AesCipher m_cipher;
};

} // namespace vandrel::services
