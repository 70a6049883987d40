/*
 * Fetches an organisation's settings from the admin host by POSTing the client token, the "get"
 * action, the organisation and the user token, then decodes the JSON reply into a
 * VandrelOrganizationSetting. A transport failure, an unaccepted status, a body that is not an
 * object and a decoding exception all become an empty result.
 */
#include "app/services/api/restfu_organization_setting_api.h"

#include "app/services/api/admin_client_token.h"

namespace vandrel::services {

using namespace json_fields;

RestfuOrganizationSettingApi::RestfuOrganizationSettingApi(
    std::shared_ptr<AppConfig> config, std::chrono::milliseconds timeout)
    : m_config(std::move(config))
    , m_client(VandrelApi::admin, *m_config, timeout)
    , m_clientToken(adminClientToken(*m_config))
{
}

QCoro::Task<std::optional<VandrelOrganizationSetting>>
RestfuOrganizationSettingApi::getOrganizationSettingWithUserToken(QString organization, QString userToken)
{
    RestRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/admin/organization/settings");
    Json body = Json::object();
    body["token"] = toStd(m_clientToken);
    body["action"] = "get";
    body["organization"] = toStd(organization);
    body["userToken"] = toStd(userToken);
    request.body = std::move(body);

    const auto response = co_await m_client.send(std::move(request));
    if (!response.accepted) {
        co_return std::nullopt;
    }
    const auto json = response.jsonObject();
    if (!json) {
        co_return std::nullopt;
    }
    try {
        co_return VandrelOrganizationSetting::fromJson(*json);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

} // namespace vandrel::services
