/*
 * Probes one service's status path at a time, with a fresh cancel token for each call. cancel
 * cancels the token of the latest probe only. A result is ok only when the request was accepted,
 * answered 200 and its token was not cancelled.
 */
#include "app/services/api/api_scanner.h"

namespace vandrel::services {

ApiScanner::ApiScanner(std::shared_ptr<AppConfig> config, std::chrono::milliseconds timeout)
    : m_config(std::move(config))
    , m_client(QString(), timeout)
{
}

ApiScanner::~ApiScanner() = default;

QCoro::Task<ApiStatus> ApiScanner::scan(VandrelApi api)
{
    auto token = std::make_shared<platform::CancelToken>();
    m_cancelToken = token;

    RestRequest request;
    request.path = getUrl(api, *m_config) + getStatusPath(api, *m_config);
    request.cancelToken = token;
    const auto response = co_await m_client.send(std::move(request));

    // The token is cleared only if no later scan has replaced it in the meantime.
    if (m_cancelToken == token) {
        m_cancelToken.reset();
    }
    co_return ApiStatus { api, response.accepted && response.status == 200 && !token->isCancelled(),
        ApiScanStatus::done };
}

void ApiScanner::cancel()
{
    if (m_cancelToken) {
        m_cancelToken->cancel();
    }
}

} // namespace vandrel::services
