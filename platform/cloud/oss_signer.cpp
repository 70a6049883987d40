/*
 * Builds the V1 signature: a string to sign from the verb, selected headers and the resource. It
 * is then HMAC-SHA1'd with the secret, base64-encoded and prefixed with the access key id.
 */
#include "platform/cloud/oss_signer.h"

#include <QMessageAuthenticationCode>

namespace vandrel::platform::cloud {

QByteArray ossStringToSign(const OssSignedRequest& request)
{
    // Lower-casing into a std::map sorts the x-oss-* headers by name. It also merges names that
    // differ only in case; the one whose original spelling sorts last, for example "x-oss-date"
    // after "X-Oss-Date", overwrites the other.
    std::map<QByteArray, QByteArray> lower;
    for (const auto& [name, value] : request.headers) {
        lower[name.toLower()] = value.trimmed();
    }
    const auto headerValue = [&lower](const char* name) {
        const auto it = lower.find(name);
        return it == lower.end() ? QByteArray() : it->second;
    };
    // When x-oss-date is present it fills the date line and is repeated among the x-oss-* lines
    // below.
    QByteArray text = request.verb.toUpper() + '\n' + headerValue("content-md5") + '\n' + headerValue("content-type")
        + '\n' + (lower.count("x-oss-date") ? headerValue("x-oss-date") : headerValue("date")) + '\n';
    for (const auto& [name, value] : lower) {
        if (name.startsWith("x-oss-")) {
            text += name + ':' + value + '\n';
        }
    }
    // The key is not percent-encoded here, unlike in the URL, so key "a b" is signed as "/bucket/a
    // b".
    text += '/' + request.bucket.toUtf8() + '/' + request.objectKey.toUtf8();
    return text;
}

QByteArray ossSignature(const QByteArray& accessKeySecret, const QByteArray& stringToSign)
{
    return QMessageAuthenticationCode::hash(stringToSign, accessKeySecret, QCryptographicHash::Sha1).toBase64();
}

QByteArray ossAuthorization(
    const QByteArray& accessKeyId, const QByteArray& accessKeySecret, const OssSignedRequest& request)
{
    return "OSS " + accessKeyId + ':' + ossSignature(accessKeySecret, ossStringToSign(request));
}

} // namespace vandrel::platform::cloud
