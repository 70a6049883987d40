#pragma once

#include <QByteArray>
#include <QString>

#include <map>

namespace vandrel::platform::cloud {

// The OSS V1 request signature. The string to sign is the verb, Content-MD5, Content-Type and date
// lines, the x-oss-* headers (lower case, trimmed, sorted) and the canonical resource
// "/<bucket>/<object key>" with the key as UTF-8, not percent-encoded.
struct OssSignedRequest {
    QByteArray verb;
    // Header names in any case; every x-oss-* header takes part in the signature.
    std::map<QByteArray, QByteArray> headers;
    QString bucket;
    QString objectKey;
};

// The date line is the x-oss-date header when there is one, else Date.
QByteArray ossStringToSign(const OssSignedRequest& request);
// base64(HMAC-SHA1(secret, string to sign)).
QByteArray ossSignature(const QByteArray& accessKeySecret, const QByteArray& stringToSign);
// "OSS <access key id>:<signature>"
QByteArray ossAuthorization(
    const QByteArray& accessKeyId, const QByteArray& accessKeySecret, const OssSignedRequest& request);

} // namespace vandrel::platform::cloud
