/*
 * Fetches the signed-in user's profile from the api host with a GET carrying the user token. It
 * then decodes the "item" field of a reply that successReply passes into a VandrelUser.
 */
#include "app/services/api/restful_profile_api.h"

#include "app/services/api/success_reply.h"

namespace vandrel::services {

RestfulProfileApi::RestfulProfileApi(std::shared_ptr<AppConfig> config, std::chrono::milliseconds timeout)
    : m_config(std::move(config))
    , m_client(VandrelApi::api, *m_config, timeout)
{
}

QCoro::Task<std::optional<VandrelUser>> RestfulProfileApi::getProfile(QString userToken)
{
    RestRequest request;
    request.path = QStringLiteral("/v1/profile/me");
    request.headers = { { "x-user-token", userToken.toUtf8() }, { "content-type", "application/json" } };

    const auto reply = successReply(co_await m_client.send(std::move(request)));
    if (!reply) {
        co_return std::nullopt;
    }
    try {
        // A missing "item" makes at() throw; that and any decoding exception give null.
        co_return VandrelUser::fromJson(reply->at("item"));
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

} // namespace vandrel::services
