#pragma once

#include "platform/core/cancel_token.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

namespace vandrel::platform::cloud {

// Temporary credentials of the security token service.
struct OssCredentials {
    QString accessKeyId;
    QString accessKeySecret;
    QString securityToken;
    QString expiration;
};

// A failed object-storage request. The text holds the status, the service's error code and the
// request id only: OSS error bodies echo the string to sign, which holds the security token.
class OssException : public std::runtime_error {
public:
    OssException(const QString& text, int status = 0, QString code = {}, QString requestId = {})
        : std::runtime_error(text.toStdString())
        , m_status(status)
        , m_code(std::move(code))
        , m_requestId(std::move(requestId))
    {
    }
    int status() const { return m_status; }
    const QString& code() const { return m_code; }
    const QString& requestId() const { return m_requestId; }

private:
    int m_status;
    QString m_code;
    QString m_requestId;
};

// Object storage (OSS) with the V1 request signature and an STS security token.
class OssClient {
public:
    using CredentialsProvider = std::function<OssCredentials()>;

    // The process-wide client.
    static OssClient& shared();

    // The endpoint ("host[:port]", optionally with https://) and bucket must be plain names: an
    // endpoint with a path, user or query, a non-https scheme or a bucket outside OSS's naming rules
    // is refused with OssException. A loopback host (the local stand-in) may use http and a plain
    // path prefix.
    void initialize(
        const QString& endpoint, const QString& bucket, CredentialsProvider credentials, int connectTimeoutMs);

    // PUTs a local file under the key, overwriting an existing object; progress reports bytes sent
    // of the total. Returns the request's final address. Throws OssException.
    QCoro::Task<QUrl> putObject(QString objectKey, QString localPath, std::map<QByteArray, QByteArray> headers,
        std::function<void(qint64 sent, qint64 total)> progress, CancelTokenPtr cancel);

    // The address of an object under the endpoint: path style on an IP address (below its path
    // prefix), else the bucket as a sub-domain.
    static QUrl objectUrl(const QUrl& endpoint, const QString& bucket, const QString& objectKey);
    // Null when the text is not an acceptable endpoint (see initialize).
    static std::optional<QUrl> parseEndpoint(const QString& endpoint);
    static bool isValidBucketName(const QString& bucket);

private:
    QNetworkAccessManager m_network;
    QUrl m_endpoint;
    QString m_bucket;
    CredentialsProvider m_credentials;
    int m_connectTimeoutMs = 10000;
};

} // namespace vandrel::platform::cloud
