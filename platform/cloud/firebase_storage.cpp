/*
 * Builds object addresses under the app's storage base from bucket and path, authorises each
 * request with the current user's ID token, and maps failed responses to StorageException codes.
 * putFile streams a local file as one media upload with progress and cancellation. getDownloadURL
 * reads the object's metadata and builds the media address from its first download token. An
 * authentication failure while getting the token surfaces as "unauthenticated".
 */
#include "platform/cloud/firebase_storage.h"
#include "platform/cloud/reply_json.h"

#include "platform/cloud/firebase_app.h"
#include "platform/cloud/firebase_auth.h"
#include "platform/cloud/http_exchange.h"

#include <QFile>
#include <QUrlQuery>
#include <nlohmann/json.hpp>

namespace vandrel::platform::cloud {

using nlohmann::json;

namespace {

StorageException failureOf(const HttpResponse& response)
{
    // Cancellation is checked first, so an aborted transfer reports "canceled" rather than the
    // transport error that the abort produced.
    if (response.cancelled) {
        return StorageException(QStringLiteral("canceled"), QStringLiteral("User canceled the upload/download."));
    }
    if (!response.answered()) {
        return StorageException(QStringLiteral("unknown"), response.transportError);
    }
    // For example 404 gives "object-not-found", while a 500 falls to the default and gives
    // "unknown" with "HTTP status 500".
    switch (response.status) {
    case 401:
        return StorageException(QStringLiteral("unauthenticated"), QStringLiteral("HTTP status 401"));
    case 403:
        return StorageException(QStringLiteral("unauthorized"), QStringLiteral("HTTP status 403"));
    case 404:
        return StorageException(QStringLiteral("object-not-found"), QStringLiteral("HTTP status 404"));
    default:
        return StorageException(QStringLiteral("unknown"), QStringLiteral("HTTP status %1").arg(response.status));
    }
}

} // namespace

FirebaseStorage::FirebaseStorage(FirebaseApp& app)
    : m_app(app)
{
}

StorageReference FirebaseStorage::ref(const QString& fullPath) const
{
    return StorageReference { m_app.options().storageBucket, fullPath };
}

QCoro::Task<QByteArray> FirebaseStorage::authorization()
{
    const auto token = co_await m_app.auth().getIdTokenResult();
    // Without a signed-in user the result is empty and callers send the request with no
    // Authorization header.
    co_return token ? QByteArray("Firebase ") + token->token.toUtf8() : QByteArray();
}

QString FirebaseStorage::objectUrl(const StorageReference& reference) const
{
    // Bucket and path are each percent-encoded whole, so a path "a/b.png" becomes the single
    // segment "a%2Fb.png".
    return m_app.storageBase() + QStringLiteral("/v0/b/") + QString::fromUtf8(QUrl::toPercentEncoding(reference.bucket))
        + QStringLiteral("/o/") + QString::fromUtf8(QUrl::toPercentEncoding(reference.fullPath));
}

QCoro::Task<void> FirebaseStorage::putFile(StorageReference reference, QString localPath, QString contentType,
    std::function<void(qint64, qint64)> progress, CancelTokenPtr cancel)
{
    // Opened before any network work, so an unreadable path fails without fetching a token.
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly)) {
        throw StorageException(QStringLiteral("unknown"), QStringLiteral("cannot read the file"));
    }
    QByteArray auth;
    try {
        auth = co_await authorization();
    } catch (const FirebaseAuthException& error) {
        throw StorageException(QStringLiteral("unauthenticated"), QString::fromUtf8(error.what()));
    }
    // The token fetch can take a round trip, and this check keeps an upload that was cancelled
    // meanwhile from starting.
    if (cancel && cancel->isCancelled()) {
        throw StorageException(QStringLiteral("canceled"), QStringLiteral("User canceled the upload/download."));
    }

    QUrl url(m_app.storageBase() + QStringLiteral("/v0/b/")
        + QString::fromUtf8(QUrl::toPercentEncoding(reference.bucket)) + QStringLiteral("/o"));
    // The name is percent-encoded into the query, so path "a/b.png" gives
    // "uploadType=media&name=a%2Fb.png".
    url.setQuery(
        QStringLiteral("uploadType=media&name=") + QString::fromUtf8(QUrl::toPercentEncoding(reference.fullPath)),
        QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    request.setHeader(QNetworkRequest::ContentLengthHeader, file.size());
    if (!auth.isEmpty()) {
        request.setRawHeader("Authorization", auth);
    }
    HttpOptions options;
    options.uploadProgress = std::move(progress);
    options.cancel = cancel;
    const auto response = co_await sendHttpStream(m_app.network(), request, "POST", &file, options);
    // Both are checked because a cancel that lands after the service answered 200 still reports
    // the upload as cancelled.
    if (response.status != 200 || response.cancelled) {
        throw failureOf(response);
    }
}

QCoro::Task<QString> FirebaseStorage::getDownloadURL(StorageReference reference)
{
    QByteArray auth;
    try {
        auth = co_await authorization();
    } catch (const FirebaseAuthException& error) {
        throw StorageException(QStringLiteral("unauthenticated"), QString::fromUtf8(error.what()));
    }
    QNetworkRequest request { QUrl(objectUrl(reference)) };
    if (!auth.isEmpty()) {
        request.setRawHeader("Authorization", auth);
    }
    const auto response = co_await sendHttp(m_app.network(), request, "GET", {});
    if (response.status != 200) {
        throw failureOf(response);
    }
    const json metadata = parseReply<json>(response.body);
    const auto tokens = metadata.is_object() ? metadata.find("downloadTokens") : metadata.end();
    // A missing, non-string or empty "downloadTokens" member leaves no token to build the address
    // with.
    if (!metadata.is_object() || tokens == metadata.end() || !tokens->is_string()
        || tokens->get<std::string>().empty()) {
        throw StorageException(QStringLiteral("no-download-url"), QStringLiteral("the object has no download token"));
    }
    // The member can hold several tokens separated by commas; "t1,t2" yields "t1".
    const QString token = QString::fromStdString(tokens->get<std::string>()).section(QLatin1Char(','), 0, 0);
    QUrl url(objectUrl(reference));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("alt"), QStringLiteral("media"));
    query.addQueryItem(QStringLiteral("token"), token);
    url.setQuery(query);
    co_return url.toString(QUrl::FullyEncoded);
}

} // namespace vandrel::platform::cloud
