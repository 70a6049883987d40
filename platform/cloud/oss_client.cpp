/*
 * Uploads local files to one bucket. initialize validates the endpoint and bucket and stores them
 * with a credentials callback; it must run before putObject. putObject fetches credentials for
 * each call, dates and signs the headers, and streams the file through sendHttpStream. It turns a
 * cancel, a transport failure or a non-2xx status into OssException. Static helpers parse the
 * endpoint and build the object address, and shared returns one instance for the whole process.
 */
#include "platform/cloud/oss_client.h"

#include "platform/cloud/http_exchange.h"
#include "platform/cloud/oss_signer.h"

#include <QFile>
#include <QHostAddress>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace vandrel::platform::cloud {

namespace {

// Matches "localhost" in any case, or a literal loopback address. Other names are not resolved, so
// a name that points to loopback is not recognised.
bool isLoopback(const QString& host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Returns the trimmed text of the first element with this name anywhere in the body. It returns
// empty text when there is no such element, or when the XML breaks before one appears.
QString xmlElement(const QByteArray& body, const QString& name)
{
    QXmlStreamReader reader(body);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name) {
            return reader.readElementText().trimmed();
        }
    }
    return {};
}

OssException failureOf(int status, const QString& code, const QString& requestId)
{
    // An empty code or request id is shown as "-". For example, status 403 with neither value
    // gives "OSS error: status 403, code -, request id -".
    const QString text
        = QStringLiteral("OSS error: status %1, code %2, request id %3")
              .arg(status)
              .arg(code.isEmpty() ? QStringLiteral("-") : code, requestId.isEmpty() ? QStringLiteral("-") : requestId);
    return OssException(text, status, code, requestId);
}

QByteArray httpDate()
{
    // The C locale keeps English day and month names whatever the system language is, as the HTTP
    // date format needs.
    return QLocale::c()
        .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
        .toLatin1();
}

} // namespace

OssClient& OssClient::shared()
{
    static OssClient client;
    return client;
}

std::optional<QUrl> OssClient::parseEndpoint(const QString& endpoint)
{
    const QString text = endpoint.trimmed();
    const bool hasScheme = text.contains(QStringLiteral("://"));
    QUrl url(hasScheme ? text : QStringLiteral("https://") + text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()) {
        return std::nullopt;
    }
    // Each dot-separated label is letters and digits, with hyphens allowed only inside. The
    // pattern also refuses IPv6 literals, because a colon is never matched.
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?"
                                                            "(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    if (!hostName.match(url.host()).hasMatch()) {
        return std::nullopt;
    }
    const bool loopback = isLoopback(url.host());
    if (!hasScheme && loopback) {
        url.setScheme(QStringLiteral("http"));
    }
    if (url.scheme() != QStringLiteral("https") && !(url.scheme() == QStringLiteral("http") && loopback)) {
        return std::nullopt;
    }
    // A real endpoint is a bare host; the local stand-in serves object storage below a path of its own.
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    static const QRegularExpression plainPath(QStringLiteral("^(/[A-Za-z0-9_-]+)*$"));
    if (!path.isEmpty() && (!loopback || !plainPath.match(path).hasMatch())) {
        return std::nullopt;
    }
    url.setPath(path);
    return url;
}

bool OssClient::isValidBucketName(const QString& bucket)
{
    // 3 to 63 characters of lower-case letters, digits and hyphens, starting and ending with a
    // letter or digit.
    static const QRegularExpression name(QStringLiteral("^[a-z0-9][a-z0-9-]{1,61}[a-z0-9]$"));
    return name.match(bucket).hasMatch();
}

QUrl OssClient::objectUrl(const QUrl& endpoint, const QString& bucket, const QString& objectKey)
{
    QUrl url(endpoint);
    // "/" is left unescaped so the slashes in a key stay path separators; "a b/c.txt" becomes
    // "a%20b/c.txt".
    const QByteArray escapedKey = QUrl::toPercentEncoding(objectKey, "/");
    if (QHostAddress(endpoint.host()).isNull()) {
        url.setHost(bucket + QLatin1Char('.') + endpoint.host());
        url.setPath(QStringLiteral("/") + QString::fromLatin1(escapedKey), QUrl::StrictMode);
    } else {
        url.setPath(
            endpoint.path() + QStringLiteral("/") + bucket + QStringLiteral("/") + QString::fromLatin1(escapedKey),
            QUrl::StrictMode);
    }
    return url;
}

void OssClient::initialize(
    const QString& endpoint, const QString& bucket, CredentialsProvider credentials, int connectTimeoutMs)
{
    // Nothing is stored unless both checks pass, so a refused call keeps the previous settings.
    const auto parsed = parseEndpoint(endpoint);
    if (!parsed) {
        throw OssException(QStringLiteral("OSS endpoint refused: not a plain https host name"));
    }
    if (!isValidBucketName(bucket)) {
        throw OssException(QStringLiteral("OSS bucket refused: not a valid bucket name"));
    }
    m_endpoint = *parsed;
    m_bucket = bucket;
    m_credentials = std::move(credentials);
    m_connectTimeoutMs = connectTimeoutMs;
}

QCoro::Task<QUrl> OssClient::putObject(QString objectKey, QString localPath, std::map<QByteArray, QByteArray> headers,
    std::function<void(qint64, qint64)> progress, CancelTokenPtr cancel)
{
    // Only initialize sets the callback, so an empty callback means initialize has not run.
    if (!m_credentials) {
        throw OssException(QStringLiteral("OSS client is not initialised"));
    }
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly)) {
        throw OssException(QStringLiteral("cannot read the file"));
    }
    // Credentials are fetched again for every upload, so a renewed security token is picked up.
    const OssCredentials credentials = m_credentials();
    // The same time under both names: OSS signs the Date line, the official SDKs sign x-oss-date.
    const QByteArray date = httpDate();
    headers["Date"] = date;
    headers["x-oss-date"] = date;
    if (!credentials.securityToken.isEmpty()) {
        headers["x-oss-security-token"] = credentials.securityToken.toUtf8();
    }
    // Date, x-oss-date and any token header are already in the map at this point, so they are
    // signed. Content-Length and Authorization are set on the request only afterwards and stay
    // outside the signature.
    const OssSignedRequest signedRequest { "PUT", headers, m_bucket, objectKey };
    const QUrl url = objectUrl(m_endpoint, m_bucket, objectKey);
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
    }
    // The file has just been opened at position 0, so its full size is what gets sent.
    request.setHeader(QNetworkRequest::ContentLengthHeader, file.size());
    request.setRawHeader("Authorization",
        ossAuthorization(credentials.accessKeyId.toUtf8(), credentials.accessKeySecret.toUtf8(), signedRequest));
    HttpOptions options;
    options.connectTimeoutMs = m_connectTimeoutMs;
    options.uploadProgress = std::move(progress);
    options.cancel = cancel;
    // file is a local that stays open across the co_await, which the streamed send requires.
    const auto response = co_await sendHttpStream(m_network, request, "PUT", &file, options);
    // A cancel is checked before the answer, so a cancelled upload is never reported as a
    // transport failure.
    if (response.cancelled) {
        throw OssException(QStringLiteral("OSS request canceled"));
    }
    if (!response.answered()) {
        throw OssException(response.transportError);
    }
    // Any status outside 200-299, including redirects, is a failure. The request id comes from the
    // response header, and from the XML body only when the header is missing. The message carries
    // no other body text.
    if (response.status < 200 || response.status > 299) {
        const QString code = xmlElement(response.body, QStringLiteral("Code"));
        QString requestId = QString::fromLatin1(response.header("x-oss-request-id"));
        if (requestId.isEmpty()) {
            requestId = xmlElement(response.body, QStringLiteral("RequestId"));
        }
        throw failureOf(response.status, code, requestId);
    }
    co_return response.url;
}

} // namespace vandrel::platform::cloud
