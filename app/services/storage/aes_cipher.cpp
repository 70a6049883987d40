#include "app/services/storage/aes_cipher.h"

#include "app/services/config/configuration_error.h"
#include "app/services/config/flavor_configuration.h"

#include <QStringDecoder>
#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace vandrel::services {

namespace {

struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter>;

// Runs the whole input through one cipher direction; null when OpenSSL refuses it (for a decrypt,
// a wrong key or a damaged value shows up as bad padding here).
std::optional<QByteArray> runCipher(const QByteArray& key, const QByteArray& iv, const QByteArray& input, bool encrypt)
{
    Context context(EVP_CIPHER_CTX_new());
    if (!context) {
        throw std::bad_alloc();
    }
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* ivBytes = reinterpret_cast<const unsigned char*>(iv.constData());
    if (EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, keyBytes, ivBytes, encrypt ? 1 : 0) != 1) {
        return std::nullopt;
    }
    QByteArray output(input.size() + AesCipher::kIvLength, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    int written = 0;
    if (EVP_CipherUpdate(context.get(), out, &written, reinterpret_cast<const unsigned char*>(input.constData()),
            static_cast<int>(input.size()))
        != 1) {
        return std::nullopt;
    }
    int last = 0;
    if (EVP_CipherFinal_ex(context.get(), out + written, &last) != 1) {
        return std::nullopt;
    }
    output.truncate(written + last);
    return output;
}

} // namespace

AesCipher::AesCipher(QByteArray key, QByteArray iv)
    : m_key(std::move(key))
    , m_iv(std::move(iv))
{
    if (m_key.size() != kKeyLength) {
        throw ConfigurationError("the local store's cipher key must be 32 bytes");
    }
    if (m_iv.size() != kIvLength) {
        throw ConfigurationError("the local store's initialisation vector must be 16 bytes");
    }
}

AesCipher AesCipher::fromConfiguration(const FlavorConfiguration& configuration)
{
    const auto key = configuration.text("localStorage.cipherKey").toUtf8();
    const auto iv = QByteArray::fromBase64Encoding(
        configuration.text("localStorage.cipherIv").toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!iv) {
        throw ConfigurationError("configuration value 'localStorage.cipherIv' is not base64");
    }
    return AesCipher(key, *iv);
}

QString AesCipher::encrypt(const QString& text) const
{
    const auto cipherText = runCipher(m_key, m_iv, text.toUtf8(), true);
    if (!cipherText) {
        throw std::runtime_error("AES encryption failed");
    }
    return QString::fromLatin1(cipherText->toBase64());
}

std::optional<QString> AesCipher::decrypt(const QString& base64) const
{
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // A valid ciphertext is a non-empty run of whole blocks; anything else is damaged.
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() % kIvLength != 0) {
        return std::nullopt;
    }
    const auto plain = runCipher(m_key, m_iv, *decoded, false);
    if (!plain) {
        return std::nullopt;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(*plain);
    if (utf8.hasError()) {
        return std::nullopt;
    }
    return text;
}

} // namespace vandrel::services
