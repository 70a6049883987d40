/*
 * Builds a credential from a token endpoint's JSON answer, and renders a credential as text that
 * shows only which tokens are present.
 */
#include "app/plugins/sso_bridge/open_id_credential.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vandrel::app_plugins {

std::optional<OpenIdCredential> OpenIdCredential::fromJson(const QByteArray& json)
{
    // Invalid JSON or a non-object document gives an empty object, which then fails the "id_token"
    // check below.
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    const QJsonValue idToken = object.value(QStringLiteral("id_token"));
    if (!idToken.isString() || idToken.toString().isEmpty()) {
        return std::nullopt;
    }
    OpenIdCredential credential;
    credential.idToken = idToken.toString();
    if (const QJsonValue access = object.value(QStringLiteral("access_token")); access.isString()) {
        credential.accessToken = access.toString();
    }
    return credential;
}

QString OpenIdCredential::toString() const
{
    // Only presence is printed, so this text can be logged without the tokens themselves.
    return QStringLiteral("OpenIdCredential(idToken: <%1>, accessToken: <%2>, nonce: <%3>)")
        .arg(idToken.isEmpty() ? QStringLiteral("none") : QStringLiteral("present"),
            accessToken ? QStringLiteral("present") : QStringLiteral("none"),
            nonce ? QStringLiteral("present") : QStringLiteral("none"));
}

} // namespace vandrel::app_plugins
