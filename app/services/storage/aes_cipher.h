#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace vandrel::services {

class FlavorConfiguration;

// AES-256-CBC with PKCS7 padding under one fixed key and initialisation vector, with base64 text as
// the enciphered form. The same vector for every value makes equal texts encipher equally; that is
// what lets data written by earlier builds be read back, so it stays.
// The cipher contexts are set up on first use and reused; an object serves one thread at a time (a
// copy has contexts of its own).
class AesCipher {
public:
    static constexpr int kKeyLength = 32;
    static constexpr int kIvLength = 16;

    // Throws ConfigurationError unless the key has 32 bytes and the vector 16.
    AesCipher(QByteArray key, QByteArray iv);
    AesCipher(const AesCipher& other);
    AesCipher& operator=(const AesCipher& other);
    AesCipher(AesCipher&& other) noexcept;
    AesCipher& operator=(AesCipher&& other) noexcept;
    ~AesCipher();

    // The key from "localStorage.cipherKey" (32 characters, their UTF-8 bytes) and the vector from
    // "localStorage.cipherIv" (base64 of 16 bytes).
    static AesCipher fromConfiguration(const FlavorConfiguration& configuration);

    // The standard base64 text (with padding) of the ciphertext of the text's UTF-8 bytes.
    QString encrypt(const QString& text) const;
    // Null when the text is not base64, does not decipher under this key and vector, or is not UTF-8.
    std::optional<QString> decrypt(const QString& base64) const;
    // The same for base64 text held as bytes, as it is read from a file.
    std::optional<QString> decrypt(QByteArrayView base64) const;

private:
    struct Contexts;
    Contexts& contexts() const;

    QByteArray m_key;
    QByteArray m_iv;
    mutable std::unique_ptr<Contexts> m_contexts;
};

} // namespace vandrel::services
