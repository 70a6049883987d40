#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vandrel::app_plugins {

// Where the identity token says it came from, for whom, until when and for which request.
struct IdTokenClaims {
    QString issuer;
    QStringList audience;
    std::optional<qint64> expiresAt;
    std::optional<QString> nonce;

    // None when the token is not a JWT with a JSON payload.
    static std::optional<IdTokenClaims> decode(const QString& idToken);
};

} // namespace vandrel::app_plugins
