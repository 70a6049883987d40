#include "app/services/guard/aes_sso_guard.h"

#include "app/services/config/configuration_error.h"
#include "app/services/config/flavor_configuration.h"
#include "app/services/utility/unsupported_operation_error.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace vandrel::services {

namespace {

struct CipherFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// AES-256-CBC with PKCS#7 padding. Throws std::runtime_error (without the text) when the cipher text
// does not decipher under this key.
QByteArray decipher(const QByteArray& key, const QByteArray& iv, const QByteArray& cipherText)
{
    std::unique_ptr<EVP_CIPHER_CTX, CipherFree> context(EVP_CIPHER_CTX_new());
    QByteArray plain(cipherText.size() + 16, Qt::Uninitialized);
    int written = 0;
    int finalWritten = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(cipherText.constData());
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    if (!context
        || EVP_DecryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr,
                              reinterpret_cast<const unsigned char*>(key.constData()),
                              reinterpret_cast<const unsigned char*>(iv.constData()))
               != 1
        || EVP_DecryptUpdate(context.get(), out, &written, in, int(cipherText.size())) != 1
        || EVP_DecryptFinal_ex(context.get(), out + written, &finalWritten) != 1) {
        throw std::runtime_error("a client secret of the SSO provider table does not decipher");
    }
    plain.resize(written + finalWritten);
    return plain;
}

bool isCodeFlow(const CheckIdpResult& result)
{
    return result.grantType == CheckIdpGrantType::OAuthCodeFlow;
}

} // namespace

AesSsoGuard::AesSsoGuard(const FlavorConfiguration& configuration)
    : m_key(configuration.text("localStorage.cipherKey").toUtf8())
{
    if (m_key.size() != 32) {
        throw ConfigurationError("localStorage.cipherKey must be 32 bytes of UTF-8");
    }
    const auto iv = QByteArray::fromBase64Encoding(configuration.text("localStorage.cipherIv").toLatin1(),
                                                   QByteArray::AbortOnBase64DecodingErrors);
    if (!iv || iv.decoded.size() != 16) {
        throw ConfigurationError("localStorage.cipherIv must be the base64 of 16 bytes");
    }
    m_iv = iv.decoded;

    const auto& table = configuration.value("sso.providers");
    if (!table.is_object()) {
        throw ConfigurationError("sso.providers must be an object of providers");
    }
    for (auto it = table.begin(); it != table.end(); ++it) {
        const std::string id = it.key();
        const auto& entry = it.value();
        const auto text = [&](const char* field) {
            if (!entry.is_object() || !entry.contains(field) || !entry[field].is_string()) {
                throw ConfigurationError("sso.providers." + id + "." + field + " must be text");
            }
            return QString::fromStdString(entry[field].get<std::string>());
        };
        Provider provider{text("clientId"), text("issuer"), text("clientSecret")};
        const auto secret = QByteArray::fromBase64Encoding(provider.clientSecret.toLatin1(),
                                                           QByteArray::AbortOnBase64DecodingErrors);
        if (!secret || secret.decoded.isEmpty() || secret.decoded.size() % 16 != 0) {
            throw ConfigurationError("sso.providers." + id + ".clientSecret must be base64 AES cipher text");
        }
        m_providers.emplace(QString::fromStdString(id), provider);
    }
}

bool AesSsoGuard::isSupported(const CheckIdpResult& result) const
{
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
    return QString::fromUtf8(decipher(m_key, m_iv, QByteArray::fromBase64(provider.clientSecret.toLatin1())));
}

QString AesSsoGuard::getLoginUrl(const CheckIdpResult& result) const
{
    if (isCodeFlow(result)) {
        throw UnsupportedOperationError("getLoginUrl is only for OAuthImplicit and Authing");
    }
    if (!result.loginUrl) {
        throw std::invalid_argument("getLoginUrl: the lookup result carries no login URL");
    }
    return *result.loginUrl;
}

} // namespace vandrel::services
