#pragma once

#include "app/services/api/rest_request.h"
#include "app/services/api/rest_response.h"
#include "app/services/api/vandrel_api.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace vandrel::services {

class AppConfig;

// The REST clients' side of the one HTTP exchange: the base URL of a service kind, JSON bodies and
// the statuses each operation accepts; time-out, cancel and sending at most once are the exchange's.
//
// A request whose peer stops sending for longer than the time-out is aborted and ends as a
// failure, so no caller waits forever on a stalled host.
class RestClient {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout { 30000 };

    using ProgressCallback = std::function<void(qint64 received, qint64 total)>;

    explicit RestClient(QString baseUrl, std::chrono::milliseconds timeout = kDefaultTimeout);
    RestClient(VandrelApi kind, const AppConfig& config, std::chrono::milliseconds timeout = kDefaultTimeout);
    ~RestClient();
    RestClient(const RestClient&) = delete;
    RestClient& operator=(const RestClient&) = delete;

    const QString& baseUrl() const { return m_baseUrl; }
    std::chrono::milliseconds timeout() const { return m_timeout; }

    // Sends the request to the base URL followed by its path. Never throws for a network or
    // status failure: the response says whether it was accepted.
    QCoro::Task<RestResponse> send(RestRequest request);

    // Downloads an absolute URL into targetPath through a temporary file beside it. The target
    // appears only when the transfer ended without error, with status 200 and with as many bytes as
    // the server announced; otherwise nothing is left behind. The response carries the
    // status and no body.
    QCoro::Task<RestResponse> download(
        QString url, QString targetPath, ProgressCallback onProgress, platform::CancelTokenPtr cancelToken = {});

private:
    QString m_baseUrl;
    std::chrono::milliseconds m_timeout;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

} // namespace vandrel::services
