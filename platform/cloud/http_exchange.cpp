#include "platform/cloud/http_exchange.h"

#include "platform/cloud/one_shot_body.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPointer>
#include <QScopeGuard>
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
    case QNetworkReply::ContentReSendError:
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

// Qt reports an HTTP error status as a reply error too; those replies are whole and their body is
// readable. Connection, time-out, cancel and transfer errors are not.
bool wholeAnswer(const QNetworkReply& reply)
{
    const int error = reply.error();
    return error == QNetworkReply::NoError
        || (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || error == QNetworkReply::ProtocolInvalidOperationError
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

// A reply is a child of the manager that sent it. When the client owning that manager goes away, its
// replies go with it and nothing resumes the callers, which would otherwise run on inside an owner
// that no longer exists; so the frame deletes the reply only while it is still there.
QCoro::Task<HttpResponse> awaitReply(QNetworkReply* replyPointer, HttpOptions options)
{
    const QPointer<QNetworkReply> reply(replyPointer);
    const auto deleteReply = qScopeGuard([&reply] { delete reply.data(); });
    bool connectTimedOut = false;
    std::unique_ptr<QTimer> connectTimer;
    if (options.connectTimeoutMs > 0) {
        connectTimer = std::make_unique<QTimer>();
        connectTimer->setSingleShot(true);
        QTimer* timer = connectTimer.get();
        QObject::connect(timer, &QTimer::timeout, reply.data(), [&connectTimedOut, raw = reply.data()] {
            connectTimedOut = true;
            raw->abort();
        });
        // Bytes leaving or an answer starting both prove that the connection stands.
        QObject::connect(reply.data(), &QNetworkReply::uploadProgress, timer, [timer](qint64 sent, qint64) {
            if (sent > 0) {
                timer->stop();
            }
        });
        QObject::connect(reply.data(), &QNetworkReply::metaDataChanged, timer, &QTimer::stop);
        timer->start(options.connectTimeoutMs);
    }
    if (options.uploadProgress) {
        QObject::connect(reply.data(), &QNetworkReply::uploadProgress, reply.data(),
            [callback = options.uploadProgress](qint64 sent, qint64 total) {
                if (total > 0) {
                    callback(sent, total);
                }
            });
    }
    if (options.downloadProgress) {
        QObject::connect(reply.data(), &QNetworkReply::downloadProgress, reply.data(),
            [callback = options.downloadProgress](qint64 received, qint64 total) { callback(received, total); });
    }
    bool receiveRefused = false;
    QNetworkReply* source = reply.data();
    if (options.receive) {
        QObject::connect(source, &QNetworkReply::readyRead, source, [source, &options, &receiveRefused] {
            const auto chunk = source->readAll();
            if (!receiveRefused && !options.receive(chunk)) {
                receiveRefused = true;
                source->abort();
            }
        });
    }
    if (options.cancel) {
        options.cancel->attach([reply = QPointer<QNetworkReply>(source)] {
            if (reply) {
                reply->abort();
            }
        });
    }
    co_await qCoro(source).waitForFinished();
    if (options.cancel) {
        options.cancel->detach();
    }
    // Nothing may call back into this frame once it is gone.
    QObject::disconnect(source, nullptr, source, nullptr);

    HttpResponse response;
    response.url = reply->url();
    response.error = reply->error();
    response.cancelled = options.cancel && options.cancel->isCancelled();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && !connectTimedOut) {
        response.status = status.toInt();
        const auto rest = reply->readAll();
        if (!options.receive) {
            response.body = rest;
        } else if (!receiveRefused && !rest.isEmpty() && !options.receive(rest)) {
            receiveRefused = true;
        }
        response.headers = reply->rawHeaderPairs();
        response.complete = wholeAnswer(*reply) && !receiveRefused;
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

bool mayBeResent(const QByteArray& verb)
{
    return verb == "GET" || verb == "HEAD";
}

// Sends the body through a device that cannot be rewound, unbuffered and with its length
// announced: that is what keeps the transport from sending the request a second time.
QNetworkReply* sendOnce(QNetworkAccessManager& network, QNetworkRequest request, const QByteArray& verb,
    std::unique_ptr<OneShotBody> body, const HttpOptions& options)
{
    request.setHeader(QNetworkRequest::ContentLengthHeader, body->length());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    QNetworkReply* reply = network.sendCustomRequest(prepared(request, options), verb, body.get());
    body.release()->setParent(reply);
    return reply;
}

// A request that may not be sent twice goes over a connection of its own: a kept-alive connection of
// the shared pool may have been closed by the service while it sat idle, and the request would then
// fail without ever having reached it.
// It is a child of the shared manager, so that it goes, with its request, when the client does.
QNetworkAccessManager* ownConnection(QNetworkAccessManager& network)
{
    auto* own = new QNetworkAccessManager(&network);
    own->setProxy(network.proxy());
    own->setRedirectPolicy(network.redirectPolicy());
    own->setStrictTransportSecurityEnabled(network.isStrictTransportSecurityEnabled());
    return own;
}

HttpResponse cancelledBeforeSending()
{
    HttpResponse response;
    response.cancelled = true;
    response.error = QNetworkReply::OperationCanceledError;
    return response;
}

} // namespace

QCoro::Task<HttpResponse> sendHttp(
    QNetworkAccessManager& network, QNetworkRequest request, QByteArray verb, QByteArray body, HttpOptions options)
{
    if (options.cancel && options.cancel->isCancelled()) {
        co_return cancelledBeforeSending();
    }
    QNetworkReply* reply = nullptr;
    QPointer<QNetworkAccessManager> own;
    const auto deleteOwn = qScopeGuard([&own] { delete own.data(); });
    if (!mayBeResent(verb)) {
        own = ownConnection(network);
        reply = sendOnce(*own, request, verb, std::make_unique<OneShotBody>(std::move(body)), options);
    } else if (verb == "GET" && body.isEmpty()) {
        reply = network.get(prepared(request, options));
    } else {
        reply = network.sendCustomRequest(prepared(request, options), verb, body);
    }
    co_return co_await awaitReply(reply, std::move(options));
}

QCoro::Task<HttpResponse> sendHttpStream(
    QNetworkAccessManager& network, QNetworkRequest request, QByteArray verb, QIODevice* body, HttpOptions options)
{
    if (options.cancel && options.cancel->isCancelled()) {
        co_return cancelledBeforeSending();
    }
    const QPointer<QNetworkAccessManager> own = ownConnection(network);
    const auto deleteOwn = qScopeGuard([&own] { delete own.data(); });
    QNetworkReply* reply = sendOnce(*own, request, verb, std::make_unique<OneShotBody>(body), options);
    co_return co_await awaitReply(reply, std::move(options));
}

} // namespace vandrel::platform::cloud
