#pragma once

#include <QString>

namespace vandrel::app_plugins {

// Random values that tie a provider's answer to the request this screen sent.
class CryptoHelper {
public:
    // 16 secure random bytes, base64url without padding (22 characters).
    static QString createState();
    // A PKCE code verifier: 32 secure random bytes, base64url without padding (43 characters).
    static QString createCodeVerifier();
    // The S256 challenge of a verifier: base64url(SHA-256(verifier)) without padding.
    static QString codeChallengeS256(const QString& verifier);
};

} // namespace vandrel::app_plugins
