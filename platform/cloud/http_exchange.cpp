#include "platform/cloud/http_exchange.h"

#include <QCoroNetworkReply>
#include <QTimer>

#include <memory>

namespace vandrel::platform::cloud {

QByteArray HttpResponse::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

QString describeTransportError(QNetworkReply::NetworkError error, const QUrl& url)
{
    const QString host = url.port() > 0 ? QStringLiteral("%1:%2").arg(url.host()).arg(url.port()) : url.host();
    switch (error) {
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Failed host lookup: '%1'").arg(url.host());
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Connection refused: %1").arg(host);
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("Connection closed by %1").arg(host);
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("Connection timed out: %1").arg(host);
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("TLS handshake failed: %1").arg(host);
    default:
        return QStringLiteral("Network error %1: %2").arg(int(error)).arg(host);
    }
}

namespace {

QCoro::Task<HttpResponse> awaitReply(QNetworkReply* replyPointer, HttpOptions options)
{
    std::unique_ptr<QNetworkReply> reply(replyPointer);
    bool connectTimedOut = false;
    std::unique_ptr<QTimer> connectTimer;
    if (options.connectTimeoutMs > 0) {
        connectTimer = std::make_unique<QTimer>();
        connectTimer->setSingleShot(true);
        QTimer* timer = connectTimer.get();
        QObject::connect(timer, &QTimer::timeout, reply.get(), [&connectTimedOut, raw = reply.get()] {
            connectTimedOut = true;
            raw->abort();
        });
        // Bytes leaving or an answer starting both prove that the connection stands.
        QObject::connect(reply.get(), &QNetworkReply::uploadProgress, timer, [timer](qint64 sent, qint64) {
            if (sent > 0) {
                timer->stop();
            }
        });
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, timer, &QTimer::stop);
        timer->start(options.connectTimeoutMs);
    }
    if (options.uploadProgress) {
        QObject::connect(reply.get(), &QNetworkReply::uploadProgress, reply.get(),
            [callback = options.uploadProgress](qint64 sent, qint64 total) {
                if (total > 0) {
                    callback(sent, total);
                }
            });
    }
    if (options.cancel) {
        options.cancel->attach(reply.get());
    }
    co_await qCoro(reply.get()).waitForFinished();
    if (options.cancel) {
        options.cancel->detach();
    }

    HttpResponse response;
    response.url = reply->url();
    response.error = reply->error();
    response.cancelled = options.cancel && options.cancel->isCancelled();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && !connectTimedOut) {
        response.status = status.toInt();
        response.body = reply->readAll();
        response.headers = reply->rawHeaderPairs();
    } else {
        if (connectTimedOut) {
            response.error = QNetworkReply::TimeoutError;
        }
        response.transportError = describeTransportError(response.error, reply->url());
    }
    co_return response;
}

QNetworkRequest prepared(QNetworkRequest request, const HttpOptions& options)
{
    request.setTransferTimeout(options.transferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

} // namespace

QCoro::Task<HttpResponse> sendHttp(
    QNetworkAccessManager& network, QNetworkRequest request, QByteArray verb, QByteArray body, HttpOptions options)
{
    if (options.cancel && options.cancel->isCancelled()) {
        HttpResponse response;
        response.cancelled = true;
        response.error = QNetworkReply::OperationCanceledError;
        co_return response;
    }
    QNetworkReply* reply = verb == "GET" && body.isEmpty()
        ? network.get(prepared(request, options))
        : network.sendCustomRequest(prepared(request, options), verb, body);
    co_return co_await awaitReply(reply, std::move(options));
}

QCoro::Task<HttpResponse> sendHttpStream(
    QNetworkAccessManager& network, QNetworkRequest request, QByteArray verb, QIODevice* body, HttpOptions options)
{
    if (options.cancel && options.cancel->isCancelled()) {
        HttpResponse response;
        response.cancelled = true;
        response.error = QNetworkReply::OperationCanceledError;
        co_return response;
    }
    QNetworkReply* reply = network.sendCustomRequest(prepared(request, options), verb, body);
    co_return co_await awaitReply(reply, std::move(options));
}

} // namespace vandrel::platform::cloud
