#pragma once

#include "platform/core/cancel_token.h"

#include <QCoroTask>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <functional>

namespace vandrel::platform::cloud {

// One HTTP answer, or the transport failure that stood in for it.
struct HttpResponse {
    // 0 when no HTTP answer arrived.
    int status = 0;
    QByteArray body;
    QUrl url;
    QList<QNetworkReply::RawHeaderPair> headers;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // Describes a transport failure by kind and host only: never the query, a header or a body,
    // which may carry keys and tokens.
    QString transportError;
    bool cancelled = false;
    // The whole answer arrived: a status, and no transport failure cut it off (an HTTP error status
    // still counts as a whole answer).
    bool complete = false;

    bool answered() const { return status != 0; }
    bool hostNotFound() const { return error == QNetworkReply::HostNotFoundError; }
    QByteArray header(const QByteArray& name) const;
};

struct HttpOptions {
    // Inactivity limit of the whole transfer.
    int transferTimeoutMs = 30000;
    // Limit for the connection to be made and the first bytes to go out; 0 leaves only the above.
    int connectTimeoutMs = 0;
    std::function<void(qint64 sent, qint64 total)> uploadProgress;
    std::function<void(qint64 received, qint64 total)> downloadProgress;
    // When set, the body goes here as it arrives instead of into the response; false stops the transfer.
    std::function<bool(const QByteArray& chunk)> receive;
    CancelTokenPtr cancel;
};

// The one HTTP exchange of the program: sends one request and waits for its end. Never throws for
// transport or HTTP failures: they are in the response. Only GET and HEAD may be sent again by the
// transport when a connection closes before the answer; any other request then fails, since the
// service may have acted on it.
QCoro::Task<HttpResponse> sendHttp(QNetworkAccessManager& network, QNetworkRequest request, QByteArray verb,
    QByteArray body, HttpOptions options = {});
// The same with a streamed body (a file), which must stay open until the answer.
QCoro::Task<HttpResponse> sendHttpStream(QNetworkAccessManager& network, QNetworkRequest request, QByteArray verb,
    QIODevice* body, HttpOptions options = {});

// A transport failure's text that names the kind and the host (for example "Failed host lookup: 'x'").
QString describeTransportError(QNetworkReply::NetworkError error, const QUrl& url);

} // namespace vandrel::platform::cloud
