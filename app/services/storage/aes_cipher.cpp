#include "app/services/storage/aes_cipher.h"

#include "app/services/config/configuration_error.h"
#include "app/services/config/flavor_configuration.h"

#include <QStringDecoder>
#include <openssl/evp.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace vandrel::services {

namespace {

struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter>;

Context newContext(const QByteArray& key, bool encrypt)
{
    Context context(EVP_CIPHER_CTX_new());
    if (!context) {
        throw std::bad_alloc();
    }
    // The key schedule is made here once; each value then only resets the vector.
    if (EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr,
            reinterpret_cast<const unsigned char*>(key.constData()), nullptr, encrypt ? 1 : 0)
        != 1) {
        throw std::runtime_error("AES set-up failed");
    }
    return context;
}

// Runs the whole input through one cipher direction; null when OpenSSL refuses it (for a decrypt,
// a wrong key or a damaged value shows up as bad padding here).
std::optional<QByteArray> runCipher(EVP_CIPHER_CTX* context, const QByteArray& iv, QByteArrayView input)
{
    if (EVP_CipherInit_ex(
            context, nullptr, nullptr, nullptr, reinterpret_cast<const unsigned char*>(iv.constData()), -1)
        != 1) {
        return std::nullopt;
    }
    QByteArray output(input.size() + AesCipher::kIvLength, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    int written = 0;
    if (EVP_CipherUpdate(context, out, &written, reinterpret_cast<const unsigned char*>(input.data()),
            static_cast<int>(input.size()))
        != 1) {
        return std::nullopt;
    }
    int last = 0;
    if (EVP_CipherFinal_ex(context, out + written, &last) != 1) {
        return std::nullopt;
    }
    output.truncate(written + last);
    return output;
}

// Standard base64 with or without its padding and nothing else (no blanks, no line breaks), as Qt's
// strict reading accepts it. Decoded here by table in the same pass that checks it: Qt's decoder is
// an order of magnitude slower on text that varies as ciphertext does, OpenSSL's needs a second pass
// to check the alphabet, and the whole queue is deciphered at start-up.
std::optional<QByteArray> decodeBase64(QByteArrayView text)
{
    static constexpr auto kValues = [] {
        std::array<signed char, 256> values {};
        values.fill(-1);
        signed char value = 0;
        for (const char c : std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")) {
            values[static_cast<unsigned char>(c)] = value++;
        }
        return values;
    }();
    qsizetype padding = 0;
    while (padding < 2 && text.size() > padding && text[text.size() - 1 - padding] == '=') {
        ++padding;
    }
    const auto digits = text.size() - padding;
    if ((padding > 0 && text.size() % 4 != 0) || digits % 4 == 1) {
        return std::nullopt;
    }
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const auto digit = [in](qsizetype i) { return static_cast<int>(kValues[in[i]]); };
    QByteArray decoded(digits * 3 / 4, Qt::Uninitialized);
    auto* out = decoded.data();
    qsizetype i = 0;
    for (; i + 4 <= digits; i += 4) {
        const int a = digit(i);
        const int b = digit(i + 1);
        const int c = digit(i + 2);
        const int d = digit(i + 3);
        if ((a | b | c | d) < 0) {
            return std::nullopt;
        }
        const auto group = static_cast<unsigned>(a << 18 | b << 12 | c << 6 | d);
        *out++ = static_cast<char>(group >> 16);
        *out++ = static_cast<char>(group >> 8);
        *out++ = static_cast<char>(group);
    }
    if (i < digits) {
        // Two or three digits left: one or two bytes.
        const int a = digit(i);
        const int b = digit(i + 1);
        const int c = digits - i == 3 ? digit(i + 2) : 0;
        if ((a | b | c) < 0) {
            return std::nullopt;
        }
        const auto group = static_cast<unsigned>(a << 18 | b << 12 | c << 6);
        *out++ = static_cast<char>(group >> 16);
        if (digits - i == 3) {
            *out++ = static_cast<char>(group >> 8);
        }
    }
    return decoded;
}

} // namespace

struct AesCipher::Contexts {
    Context encrypt;
    Context decrypt;
};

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

// Made on first use: setting up the first context starts OpenSSL (its configuration and providers),
// which the store need not pay for while the first page is being shown.
AesCipher::Contexts& AesCipher::contexts() const
{
    if (!m_contexts) {
        m_contexts = std::make_unique<Contexts>(Contexts { newContext(m_key, true), newContext(m_key, false) });
    }
    return *m_contexts;
}

AesCipher::AesCipher(const AesCipher& other)
    : AesCipher(other.m_key, other.m_iv)
{
}

AesCipher& AesCipher::operator=(const AesCipher& other)
{
    if (this != &other) {
        *this = AesCipher(other);
    }
    return *this;
}

AesCipher::AesCipher(AesCipher&& other) noexcept = default;
AesCipher& AesCipher::operator=(AesCipher&& other) noexcept = default;
AesCipher::~AesCipher() = default;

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
    const auto cipherText = runCipher(contexts().encrypt.get(), m_iv, text.toUtf8());
    if (!cipherText) {
        throw std::runtime_error("AES encryption failed");
    }
    return QString::fromLatin1(cipherText->toBase64());
}

std::optional<QString> AesCipher::decrypt(const QString& base64) const
{
    return decrypt(QByteArrayView(base64.toLatin1()));
}

std::optional<QString> AesCipher::decrypt(QByteArrayView base64) const
{
    const auto decoded = decodeBase64(base64);
    // A valid ciphertext is a non-empty run of whole blocks; anything else is damaged.
    if (!decoded || decoded->isEmpty() || decoded->size() % kIvLength != 0) {
        return std::nullopt;
    }
    const auto plain = runCipher(contexts().decrypt.get(), m_iv, *decoded);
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
