/*
 * Sends an error report to the api host, wrapping the level, message, device, location and type in
 * an object under "body" next to a fixed index name.
 */
#include "app/services/api/restful_log_api.h"

namespace vandrel::services {

using namespace json_fields;

RestfulLogApi::RestfulLogApi(std::shared_ptr<AppConfig> config, std::chrono::milliseconds timeout)
    : m_config(std::move(config))
    , m_client(VandrelApi::api, *m_config, timeout)
{
}

QCoro::Task<std::optional<bool>> RestfulLogApi::addLog(
    QString device, QString location, QString level, QString message, QString type, std::optional<QString> userToken)
{
    RestRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/v1/logs");
    // Without a user token no header is set, leaving only the JSON Content-Type that RestClient
    // adds for a body.
    if (userToken) {
        request.headers = { { "X-User-Token", userToken->toUtf8() } };
    }
    Json report = Json::object();
    report["level"] = toStd(level);
    report["message"] = toStd(message);
    report["device"] = toStd(device);
    report["location"] = toStd(location);
    report["type"] = toStd(type);
    Json body = Json::object();
    body["index"] = "app-logs";
    body["body"] = std::move(report);
    request.body = std::move(body);

    const auto response = co_await m_client.send(std::move(request));
    if (!response.accepted) {
        co_return std::nullopt;
    }
    // An accepted status other than 200 gives false; the reply body is never read.
    co_return response.status == 200;
}

} // namespace vandrel::services
