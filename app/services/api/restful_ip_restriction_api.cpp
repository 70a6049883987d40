/*
 * Asks the admin host whether the caller's address may use the service. An in-flight flag allows
 * only one check at a time, and each decoded answer is published on the result stream before it is
 * returned.
 */
#include "app/services/api/restful_ip_restriction_api.h"

namespace vandrel::services {

RestfulIpRestrictionApi::RestfulIpRestrictionApi(std::shared_ptr<AppConfig> config, std::chrono::milliseconds timeout)
    : m_config(std::move(config))
    , m_client(VandrelApi::admin, *m_config, timeout)
{
}

QCoro::Task<std::optional<AccessIpResult>> RestfulIpRestrictionApi::checkIpAccess(QString userToken)
{
    // A call made while another check is pending returns null at once and is not queued.
    if (m_inFlight) {
        co_return std::nullopt;
    }
    m_inFlight = true;

    RestRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/v1/permission/check-ip-access");
    request.headers = { { "x-user-token", userToken.toUtf8() }, { "content-type", "application/json" } };
    // 403 is accepted because a refusal still carries an answer to decode.
    request.extraAcceptedStatuses = { 403 };

    RestResponse response;
    try {
        response = co_await m_client.send(std::move(request));
    } catch (...) {
        m_inFlight = false;
        co_return std::nullopt;
    }
    m_inFlight = false;

    if (!response.accepted) {
        co_return std::nullopt;
    }
    const auto json = response.jsonObject();
    if (!json || !json->contains("item")) {
        co_return std::nullopt;
    }
    std::optional<AccessIpResult> result;
    try {
        result = AccessIpResult::fromJson(json->at("item"));
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    // Only decoded results reach subscribers; failures are never published.
    m_accessResultStream.add(*result);
    co_return result;
}

} // namespace vandrel::services
