/*
 * Holds the SSO provider table from the configuration and answers, for an identity-provider lookup
 * result, whether it can be signed in and with which client values. The constructor reads each
 * provider under sso.providers and checks it up front, throwing ConfigurationError on a bad entry.
 * The code-flow getters find the entry by provider id; only the client secret is deciphered, each
 * time getClientSecret is called, with the cipher built from the same configuration.
 */
#include "app/services/guard/aes_sso_guard.h"

#include "app/services/config/configuration_error.h"
#include "app/services/config/flavor_configuration.h"
#include "app/services/utility/unsupported_operation_error.h"

#include <stdexcept>

namespace vandrel::services {

namespace {

bool isCodeFlow(const CheckIdpResult& result)
{
    return result.grantType == CheckIdpGrantType::OAuthCodeFlow;
}

} // namespace

AesSsoGuard::AesSsoGuard(const FlavorConfiguration& configuration)
    : m_cipher(AesCipher::fromConfiguration(configuration))
{
    // value already throws when the key is missing; this check rejects a table that is present but
    // not an object.
    const auto& table = configuration.value("sso.providers");
    if (!table.is_object()) {
        throw ConfigurationError("sso.providers must be an object of providers");
    }
    for (auto it = table.begin(); it != table.end(); ++it) {
        const std::string id = it.key();
        const auto& entry = it.value();
        // Each field must be text; a missing field or a non-object entry throws with the full
        // path, e.g. sso.providers.x.clientId.
        const auto text = [&](const char* field) {
            if (!entry.is_object() || !entry.contains(field) || !entry[field].is_string()) {
                throw ConfigurationError("sso.providers." + id + "." + field + " must be text");
            }
            return QString::fromStdString(entry[field].get<std::string>());
        };
        Provider provider { text("clientId"), text("issuer"), text("clientSecret") };
        const auto secret
            = QByteArray::fromBase64Encoding(provider.clientSecret.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // The secret must be non-empty base64 whose decoded length is a multiple of 16, the AES
        // block size: 32 bytes passes and 20 fails. It is not deciphered here.
        if (!secret || secret.decoded.isEmpty() || secret.decoded.size() % 16 != 0) {
            throw ConfigurationError("sso.providers." + id + ".clientSecret must be base64 AES cipher text");
        }
        m_providers.emplace(QString::fromStdString(id), provider);
    }
}

bool AesSsoGuard::isSupported(const CheckIdpResult& result) const
{
    // Implicit and Authing results need no table entry; a code-flow result is supported only when
    // its provider id is in the table.
    switch (result.grantType) {
    case CheckIdpGrantType::OAuthImplicit:
    case CheckIdpGrantType::Authing:
        return true;
    case CheckIdpGrantType::OAuthCodeFlow:
        return m_providers.count(result.providerId) != 0;
    }
    return false;
}

const AesSsoGuard::Provider& AesSsoGuard::codeFlowProvider(const CheckIdpResult& result, const char* operation) const
{
    // A result of the wrong grant type and a code-flow provider missing from the table throw
    // different exception types.
    if (!isCodeFlow(result)) {
        throw UnsupportedOperationError(std::string(operation) + " is only for OAuthCodeFlow");
    }
    const auto it = m_providers.find(result.providerId);
    if (it == m_providers.end()) {
        throw std::invalid_argument(std::string(operation) + ": the provider is not in the table");
    }
    return it->second;
}

QString AesSsoGuard::getClientId(const CheckIdpResult& result) const
{
    return codeFlowProvider(result, "getClientId").clientId;
}

QString AesSsoGuard::getIssuer(const CheckIdpResult& result) const
{
    return codeFlowProvider(result, "getIssuer").issuer;
}

QString AesSsoGuard::getClientSecret(const CheckIdpResult& result) const
{
    const auto& provider = codeFlowProvider(result, "getClientSecret");
    const auto secret = m_cipher.decrypt(provider.clientSecret);
    if (!secret) {
        // The message never repeats the cipher text.
        throw std::runtime_error("a client secret of the SSO provider table does not decipher");
    }
    return *secret;
}

QString AesSsoGuard::getLoginUrl(const CheckIdpResult& result) const
{
    if (isCodeFlow(result)) {
        throw UnsupportedOperationError("getLoginUrl is only for OAuthImplicit and Authing");
    }
    // The login URL comes from the lookup result itself, not from the table.
    if (!result.loginUrl) {
        throw std::invalid_argument("getLoginUrl: the lookup result carries no login URL");
    }
    return *result.loginUrl;
}

} // namespace vandrel::services
