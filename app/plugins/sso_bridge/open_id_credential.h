#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vandrel::app_plugins {

// What a single sign-on yields. Its text form names which tokens are present, never their values.
struct OpenIdCredential {
    QString idToken;
    std::optional<QString> accessToken;
    std::optional<QString> nonce;

    // From a token response: "id_token" required, "access_token" optional.
    static std::optional<OpenIdCredential> fromJson(const QByteArray& json);
    QString toString() const;
};

} // namespace vandrel::app_plugins
