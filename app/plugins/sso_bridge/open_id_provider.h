#pragma once

#include <QString>

namespace vandrel::app_plugins {

enum class OpenIdGrantType { code };

// The OpenID client of a provider. Its text form leaves the client secret out.
struct OpenIdProvider {
    OpenIdGrantType type = OpenIdGrantType::code;
    QString issuer;
    QString clientId;
    QString clientSecret;

    QString toString() const;
};

} // namespace vandrel::app_plugins
