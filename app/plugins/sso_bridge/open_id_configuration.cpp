/*
 * Turns a discovery document into an OpenIdConfiguration, requiring only an authorization endpoint
 * string and a list of response types. A missing issuer reads as empty text, a missing token
 * endpoint or scope list stays absent, and a missing or malformed challenge-method list becomes
 * empty.
 */
#include "app/plugins/sso_bridge/open_id_configuration.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vandrel::app_plugins {

namespace {

// Accepts only an array whose items are all strings; one non-string item rejects the whole list,
// so ["code", 1] gives none.
std::optional<QStringList> textList(const QJsonValue& value)
{
    if (!value.isArray()) {
        return std::nullopt;
    }
    QStringList list;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isString()) {
            return std::nullopt;
        }
        list.append(item.toString());
    }
    return list;
}

} // namespace

std::optional<OpenIdConfiguration> OpenIdConfiguration::fromJson(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue authorization = object.value(QStringLiteral("authorization_endpoint"));
    const auto responseTypes = textList(object.value(QStringLiteral("response_types_supported")));
    if (!authorization.isString() || !responseTypes) {
        return std::nullopt;
    }
    OpenIdConfiguration configuration;
    configuration.issuer = object.value(QStringLiteral("issuer")).toString();
    configuration.authorizationEndpoint = authorization.toString();
    if (const QJsonValue token = object.value(QStringLiteral("token_endpoint")); token.isString()) {
        configuration.tokenEndpoint = token.toString();
    }
    configuration.responseTypesSupported = *responseTypes;
    configuration.scopesSupported = textList(object.value(QStringLiteral("scopes_supported")));
    configuration.codeChallengeMethodsSupported
        = textList(object.value(QStringLiteral("code_challenge_methods_supported"))).value_or(QStringList());
    return configuration;
}

} // namespace vandrel::app_plugins
