/*
 * Reads an identity token's claims: the middle of three dot-separated parts is base64url-decoded
 * and parsed as JSON, and the issuer, audience, expiry and nonce are copied out for the caller to
 * check.
 */
#include "app/plugins/sso_bridge/id_token_claims.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vandrel::app_plugins {

std::optional<IdTokenClaims> IdTokenClaims::decode(const QString& idToken)
{
    const QStringList parts = idToken.split(QLatin1Char('.'));
    if (parts.size() != 3) {
        return std::nullopt;
    }
    QByteArray encoded = parts.at(1).toLatin1();
    // Token parts drop their '=' padding, and the strict decode wants it back: a 10-character part
    // gets 2, a 12-character part none.
    encoded.append(QByteArray((4 - encoded.size() % 4) % 4, '='));
    const auto payload = QByteArray::fromBase64Encoding(
        encoded, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!payload) {
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(*payload);
    if (!document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    IdTokenClaims claims;
    claims.issuer = object.value(QStringLiteral("iss")).toString();
    const QJsonValue audience = object.value(QStringLiteral("aud"));
    // "aud" may be one string or an array; anything else leaves the list empty, and non-string
    // items become empty strings.
    if (audience.isString()) {
        claims.audience.append(audience.toString());
    } else {
        for (const QJsonValue& item : audience.toArray()) {
            claims.audience.append(item.toString());
        }
    }
    if (const QJsonValue exp = object.value(QStringLiteral("exp")); exp.isDouble()) {
        claims.expiresAt = qint64(exp.toDouble());
    }
    if (const QJsonValue nonce = object.value(QStringLiteral("nonce")); nonce.isString()) {
        claims.nonce = nonce.toString();
    }
    return claims;
}

} // namespace vandrel::app_plugins
