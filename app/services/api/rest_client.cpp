/*
 * Turns a RestRequest into one exchange through the platform HTTP layer and folds the answer into
 * a RestResponse, or streams a download into a file that replaces the target only when whole. Both
 * paths return the default, unaccepted response at once for a token already cancelled, and pass
 * the time-out and cancel token into the exchange's options. Send judges success from the
 * completed flag plus the accepted-status rule; download uses a stricter test that also counts the
 * bytes written.
 */
#include "app/services/api/rest_client.h"

#include "platform/cloud/http_exchange.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>

namespace vandrel::services {

namespace {

// Header names compare case-insensitively, so a caller's "content-type" suppresses the default
// Content-Type just as "Content-Type" would.
bool hasHeader(const std::vector<std::pair<QByteArray, QByteArray>>& headers, const QByteArray& name)
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// Any 2xx counts, plus the statuses an operation lists: 404 with extra {404} is accepted, while
// 404 with no extras is not.
bool acceptedStatus(int status, const QList<int>& extra)
{
    return (status >= 200 && status <= 299) || extra.contains(status);
}

} // namespace

RestClient::RestClient(QString baseUrl, std::chrono::milliseconds timeout)
    : m_baseUrl(std::move(baseUrl))
    , m_timeout(timeout)
    , m_manager(std::make_unique<QNetworkAccessManager>())
{
}

RestClient::RestClient(VandrelApi kind, const AppConfig& config, std::chrono::milliseconds timeout)
    : RestClient(getUrl(kind, config), timeout)
{
}

RestClient::~RestClient() = default;

QCoro::Task<RestResponse> RestClient::send(RestRequest request)
{
    RestResponse response;
    // A token cancelled before sending yields status 0, not accepted, and no request is made.
    if (request.cancelToken && request.cancelToken->isCancelled()) {
        co_return response;
    }

    QNetworkRequest networkRequest(QUrl(m_baseUrl + request.path));
    for (const auto& [name, value] : request.headers) {
        networkRequest.setRawHeader(name, value);
    }
    QByteArray payload;
    if (request.body) {
        payload = QByteArray::fromStdString(request.body->dump());
        // The JSON content type is added only when a body exists and the caller set none, so
        // bodiless requests get no Content-Type from here.
        if (!hasHeader(request.headers, "content-type")) {
            networkRequest.setRawHeader("Content-Type", "application/json");
        }
    }
    platform::cloud::HttpOptions options;
    // The millisecond time-out is narrowed to int for the exchange's transfer time-out.
    options.transferTimeoutMs = static_cast<int>(m_timeout.count());
    options.cancel = request.cancelToken;
    const auto answer = co_await platform::cloud::sendHttp(
        *m_manager, std::move(networkRequest), request.method, std::move(payload), std::move(options));

    response.status = answer.status;
    response.body = answer.body;
    // A reply that did not complete is never accepted, whatever status it carried.
    response.accepted = answer.complete && acceptedStatus(response.status, request.extraAcceptedStatuses);
    co_return response;
}

QCoro::Task<RestResponse> RestClient::download(
    QString url, QString targetPath, ProgressCallback onProgress, platform::CancelTokenPtr cancelToken)
{
    RestResponse response;
    if (cancelToken && cancelToken->isCancelled()) {
        co_return response;
    }
    if (!QDir().mkpath(QFileInfo(targetPath).absolutePath())) {
        co_return response;
    }
    // QSaveFile writes beside the target and renames only on commit; an abandoned file is removed.
    auto file = std::make_unique<QSaveFile>(targetPath);
    if (!file->open(QIODevice::WriteOnly)) {
        co_return response;
    }

    qint64 written = 0;
    platform::cloud::HttpOptions options;
    options.transferTimeoutMs = static_cast<int>(m_timeout.count());
    options.cancel = std::move(cancelToken);
    options.downloadProgress = std::move(onProgress);
    // A short write makes the sink return false; written counts only bytes fully stored, for the
    // length check below.
    options.receive = [target = file.get(), &written](const QByteArray& chunk) {
        if (target->write(chunk) != chunk.size()) {
            return false;
        }
        written += chunk.size();
        return true;
    };
    const auto answer
        = co_await platform::cloud::sendHttp(*m_manager, QNetworkRequest(QUrl(url)), "GET", {}, std::move(options));

    response.status = answer.status;
    const auto announced = answer.header("Content-Length");
    // Example: Content-Length 1000 with 1000 bytes written passes, 998 written fails, and a reply
    // without Content-Length skips the count check.
    const bool complete = answer.complete && answer.error == QNetworkReply::NoError
        && (announced.isEmpty() || announced.toLongLong() == written);
    // Only a whole body counts: a partial (206) or other 2xx answer is not the file asked for.
    if (complete && response.status == 200 && file->commit()) {
        response.accepted = true;
    } else {
        // Reached for every failure, including a failed commit; the target path is left as it was
        // before the download.
        file->cancelWriting();
        file.reset();
    }
    co_return response;
}

} // namespace vandrel::services
