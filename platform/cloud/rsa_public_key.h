#pragma once

#include <QByteArray>

#include <stdexcept>

namespace vandrel::platform::cloud {

class RsaKeyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Encrypts with an RSA public key (PEM, or the base64 of its DER form) and PKCS#1 v1.5 padding, as
// Authing expects passwords; returns the base64 of the cipher text. Throws RsaKeyError.
QByteArray rsaEncryptToBase64(const QByteArray& publicKey, const QByteArray& plain);

} // namespace vandrel::platform::cloud
