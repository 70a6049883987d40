/*
 * Produces the random state and PKCE verifier strings and the S256 challenge of a verifier, all as
 * unpadded base64url text, so they can go into a query string as they are.
 */
#include "app/plugins/sso_bridge/crypto_helper.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

namespace vandrel::app_plugins {

namespace {

QString randomBase64Url(int byteCount)
{
    QByteArray bytes(byteCount, Qt::Uninitialized);
    // The system generator: these values must not be guessable from earlier ones.
    for (char& byte : bytes) {
        byte = char(QRandomGenerator::system()->bounded(256));
    }
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

QString CryptoHelper::createState()
{
    return randomBase64Url(16);
}

QString CryptoHelper::createCodeVerifier()
{
    return randomBase64Url(32);
}

QString CryptoHelper::codeChallengeS256(const QString& verifier)
{
    // The verifier is hashed as its Latin-1 bytes; base64url text is plain ASCII, so no character
    // changes on the way.
    const QByteArray digest = QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace vandrel::app_plugins
