/*
 * Reports sign-in activity and the user's last interaction to the admin host. Both calls map a
 * failed or unaccepted exchange to null and otherwise reduce the reply to a boolean. loginActivity
 * decides from the status and a non-empty body; lastInteraction decides from the status once the
 * body decodes as a JSON object.
 */
#include "app/services/api/restful_activity_api.h"

#include "app/services/api/admin_client_token.h"

namespace vandrel::services {

using namespace json_fields;

RestfulActivityApi::RestfulActivityApi(std::shared_ptr<AppConfig> config, std::chrono::milliseconds timeout)
    : m_config(std::move(config))
    , m_client(VandrelApi::admin, *m_config, timeout)
    , m_clientToken(adminClientToken(*m_config))
{
}

QCoro::Task<std::optional<bool>> RestfulActivityApi::loginActivity(
    QString email, QString hardware, QString os, QString userId, QString version)
{
    RestRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/login-activity");
    // Because a content-type header is present, RestClient adds no default one.
    request.headers = { { "Content-Type", "application/json" } };
    Json device = Json::object();
    device["hardware"] = toStd(hardware);
    device["os"] = toStd(os);
    device["version"] = toStd(version);
    Json body = Json::object();
    body["token"] = toStd(m_clientToken);
    body["type"] = "usr/pwd";
    body["userId"] = toStd(userId);
    body["email"] = toStd(email);
    body["product"] = "Windows";
    body["device"] = std::move(device);
    request.body = std::move(body);

    const auto response = co_await m_client.send(std::move(request));
    if (!response.accepted) {
        co_return std::nullopt;
    }
    // Example: status 200 with body "{}" gives true, while 200 with an empty or whitespace-only
    // body, or a 201, gives false.
    co_return response.status == 200 && !response.body.trimmed().isEmpty();
}

QCoro::Task<std::optional<bool>> RestfulActivityApi::lastInteraction(QString userToken)
{
    RestRequest request;
    request.method = "PATCH";
    request.path = QStringLiteral("/v1/admin/user/last-interaction");
    request.headers = { { "content-type", "application/json" }, { "x-user-token", userToken.toUtf8() } };

    const auto response = co_await m_client.send(std::move(request));
    if (!response.accepted) {
        co_return std::nullopt;
    }
    // A blank body gives false before any decoding, so an empty 200 is not counted as an
    // undecodable reply.
    if (response.body.trimmed().isEmpty()) {
        co_return false;
    }
    // The reply is read as a JSON object; one that is not is an undecodable reply.
    if (!response.jsonObject()) {
        co_return std::nullopt;
    }
    // A decodable object still gives false for another accepted status, such as 202 with "{}".
    co_return response.status == 200;
}

} // namespace vandrel::services
