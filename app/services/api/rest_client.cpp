#include "app/services/api/rest_client.h"

#include "app/services/api/cancel_token.h"

#include <QCoroNetworkReply>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QUrl>

namespace vandrel::services {

namespace {

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const
    {
        if (reply != nullptr) {
            // Nothing may call back into a coroutine frame that is going away.
            QObject::disconnect(reply, nullptr, nullptr, nullptr);
            reply->abort();
            reply->deleteLater();
        }
    }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

bool hasHeader(const std::vector<std::pair<QByteArray, QByteArray>>& headers, const QByteArray& name)
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

int statusOf(const QNetworkReply& reply)
{
    const auto status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? status.toInt() : 0;
}

// Qt reports an HTTP error status as a reply error too; those replies are complete and their body
// is readable. Connection, time-out, cancel and transfer errors are not.
bool completedExchange(const QNetworkReply& reply)
{
    if (statusOf(reply) == 0) {
        return false;
    }
    const int error = reply.error();
    return error == QNetworkReply::NoError
        || (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || error == QNetworkReply::ProtocolInvalidOperationError
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

bool acceptedStatus(int status, const QList<int>& extra)
{
    return (status >= 200 && status <= 299) || extra.contains(status);
}

void bindCancel(const std::shared_ptr<CancelToken>& token, QNetworkReply* reply)
{
    if (token) {
        QObject::connect(token.get(), &CancelToken::cancelled, reply, &QNetworkReply::abort);
    }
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
    if (request.cancelToken && request.cancelToken->isCancelled()) {
        co_return response;
    }

    QNetworkRequest networkRequest(QUrl(m_baseUrl + request.path));
    networkRequest.setTransferTimeout(static_cast<int>(m_timeout.count()));
    for (const auto& [name, value] : request.headers) {
        networkRequest.setRawHeader(name, value);
    }
    QByteArray payload;
    if (request.body) {
        payload = QByteArray::fromStdString(request.body->dump());
        if (!hasHeader(request.headers, "content-type")) {
            networkRequest.setRawHeader("Content-Type", "application/json");
        }
    }

    ReplyPtr reply(request.method == "GET" && !request.body
            ? m_manager->get(networkRequest)
            : m_manager->sendCustomRequest(networkRequest, request.method, payload));
    bindCancel(request.cancelToken, reply.get());
    co_await reply.get();

    response.status = statusOf(*reply);
    response.body = reply->readAll();
    response.accepted = completedExchange(*reply) && acceptedStatus(response.status, request.extraAcceptedStatuses);
    co_return response;
}

QCoro::Task<RestResponse> RestClient::download(
    QString url, QString targetPath, ProgressCallback onProgress, std::shared_ptr<CancelToken> cancelToken)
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

    QNetworkRequest networkRequest { QUrl(url) };
    networkRequest.setTransferTimeout(static_cast<int>(m_timeout.count()));
    ReplyPtr reply(m_manager->get(networkRequest));
    bindCancel(cancelToken, reply.get());

    qint64 written = 0;
    bool writeFailed = false;
    QSaveFile* target = file.get();
    QNetworkReply* source = reply.get();
    QObject::connect(source, &QNetworkReply::readyRead, source, [source, target, &written, &writeFailed] {
        const auto chunk = source->readAll();
        if (writeFailed) {
            return;
        }
        if (target->write(chunk) != chunk.size()) {
            writeFailed = true;
            source->abort();
            return;
        }
        written += chunk.size();
    });
    if (onProgress) {
        QObject::connect(source, &QNetworkReply::downloadProgress, source,
            [onProgress](qint64 received, qint64 total) { onProgress(received, total); });
    }
    co_await source;
    // A last chunk may still be buffered when finished arrives.
    const auto rest = source->readAll();
    if (!writeFailed && !rest.isEmpty()) {
        writeFailed = target->write(rest) != rest.size();
        written += rest.size();
    }
    QObject::disconnect(source, nullptr, source, nullptr);

    response.status = statusOf(*reply);
    const auto announced = reply->header(QNetworkRequest::ContentLengthHeader);
    const bool complete = reply->error() == QNetworkReply::NoError && !writeFailed
        && (!announced.isValid() || announced.toLongLong() == written);
    // Only a whole body counts: a partial (206) or other 2xx answer is not the file asked for.
    if (complete && response.status == 200 && file->commit()) {
        response.accepted = true;
    } else {
        file->cancelWriting();
        file.reset();
    }
    co_return response;
}

} // namespace vandrel::services
