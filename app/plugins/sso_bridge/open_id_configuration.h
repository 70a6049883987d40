#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace vandrel::app_plugins {

// A provider's discovery document, as far as the sign-in reads it.
struct OpenIdConfiguration {
    QString issuer;
    QString authorizationEndpoint;
    std::optional<QString> tokenEndpoint;
    QStringList responseTypesSupported;
    std::optional<QStringList> scopesSupported;
    QStringList codeChallengeMethodsSupported;

    // None when the JSON lacks "authorization_endpoint" or "response_types_supported".
    static std::optional<OpenIdConfiguration> fromJson(const QByteArray& json);
};

} // namespace vandrel::app_plugins
