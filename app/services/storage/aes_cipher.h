#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vandrel::services {

class FlavorConfiguration;

// AES-256-CBC with PKCS7 padding under one fixed key and initialisation vector, with base64 text as
// the enciphered form. The same vector for every value makes equal texts encipher equally; that is
// what lets data written by earlier builds be read back, so it stays.
class AesCipher {
public:
    static constexpr int kKeyLength = 32;
    static constexpr int kIvLength = 16;

    // Throws ConfigurationError unless the key has 32 bytes and the vector 16.
    AesCipher(QByteArray key, QByteArray iv);

    // The key from "localStorage.cipherKey" (32 characters, their UTF-8 bytes) and the vector from
    // "localStorage.cipherIv" (base64 of 16 bytes).
    static AesCipher fromConfiguration(const FlavorConfiguration& configuration);

    // The standard base64 text (with padding) of the ciphertext of the text's UTF-8 bytes.
    QString encrypt(const QString& text) const;
    // Null when the text is not base64, does not decipher under this key and vector, or is not UTF-8.
    std::optional<QString> decrypt(const QString& base64) const;

private:
    QByteArray m_key;
    QByteArray m_iv;
};

} // namespace vandrel::services
