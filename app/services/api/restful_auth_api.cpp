/*
 * Implements sign-in support against the admin host. The two identity-provider lookups share one
 * request builder and one reply reader, while OAuth validation and the password-reset mail each
 * post their own body. Every body carries the client token read at construction, and the reset
 * mail also carries the web host's base URL. The lookups turn any failure into a
 * VandrelApiException, whereas the other calls return null.
 */
#include "app/services/api/restful_auth_api.h"

#include "app/services/api/admin_client_token.h"
#include "app/services/config/app_config.h"

namespace vandrel::services {

using namespace json_fields;

RestfulAuthApi::RestfulAuthApi(std::shared_ptr<AppConfig> config, std::chrono::milliseconds timeout)
    : m_config(std::move(config))
    , m_client(VandrelApi::admin, *m_config, timeout)
    , m_webBaseUrl(getUrl(VandrelApi::web, *m_config))
    , m_clientToken(adminClientToken(*m_config))
{
}

QCoro::Task<std::optional<CheckIdpResult>> RestfulAuthApi::checkIdpByDomain(QString hostname)
{
    // Domain and email lookups differ only in the body key, "hostname" or "email".
    co_return co_await checkIdp("hostname", std::move(hostname));
}

QCoro::Task<std::optional<CheckIdpResult>> RestfulAuthApi::checkIdpByEmail(QString email)
{
    co_return co_await checkIdp("email", std::move(email));
}

QCoro::Task<std::optional<CheckIdpResult>> RestfulAuthApi::checkIdp(const char* key, QString value)
{
    RestRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/sso/check-idp");
    request.headers = { { "content-type", "application/json" } };
    Json body = Json::object();
    body["token"] = toStd(m_clientToken);
    body[key] = toStd(value);
    request.body = std::move(body);
    // 404 is accepted so that readIdp sees the body and can tell an organisation without single
    // sign-on from a real failure.
    request.extraAcceptedStatuses = { 404 };

    const auto response = co_await m_client.send(std::move(request));
    co_return readIdp(response);
}

std::optional<CheckIdpResult> RestfulAuthApi::readIdp(const RestResponse& response) const
{
    // One exception value is built up front and thrown on every failure path below.
    const VandrelApiException failure(VandrelApi::admin);
    if (!response.accepted) {
        throw failure;
    }
    if (response.status == 404) {
        // A 404 whose body begins "SSO not supported" yields null; any other 404 is a failure.
        if (response.body.startsWith("SSO not supported")) {
            return std::nullopt;
        }
        throw failure;
    }
    if (response.status != 200) {
        throw failure;
    }
    const auto json = response.jsonObject();
    if (!json) {
        throw failure;
    }
    try {
        CheckIdpResult result;
        // For the China country setting the reply has another shape: identifier and loginUrl are
        // both required, and the grant type is always Authing.
        if (m_config->appCountry() == AppCountry::China) {
            result.grantType = CheckIdpGrantType::Authing;
            result.providerId = requireText(*json, "identifier");
            result.loginUrl = requireText(*json, "loginUrl");
            result.ssoLoginOnly = optionalBool(*json, "ssoLoginOnly");
            return result;
        }
        const auto gcpIdp = requireText(*json, "gcpIdp");
        const auto loginUrl = optionalText(*json, "loginUrl");
        const auto grantType = optionalText(*json, "grantType");
        result.ssoLoginOnly = optionalBool(*json, "ssoLoginOnly");
        // A provider id without the "oidc." prefix, such as "saml.x", yields null rather than a
        // result.
        if (!gcpIdp.startsWith(QLatin1String("oidc."))) {
            return std::nullopt;
        }
        result.providerId = gcpIdp;
        // Grant type "code" selects the code flow, which needs no login URL; any other or absent
        // grant type means the implicit flow, which requires one.
        if (grantType == QLatin1String("code")) {
            result.grantType = CheckIdpGrantType::OAuthCodeFlow;
            return result;
        }
        if (!loginUrl) {
            throw failure;
        }
        result.grantType = CheckIdpGrantType::OAuthImplicit;
        result.loginUrl = loginUrl;
        return result;
    } catch (const DecodeError&) {
        throw failure;
    }
}

QCoro::Task<std::optional<QString>> RestfulAuthApi::validateOAuth(QString idToken, std::optional<QString> accessToken)
{
    RestRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/sso/validate-oauth");
    Json body = Json::object();
    body["token"] = toStd(m_clientToken);
    body["idToken"] = toStd(idToken);
    // Without an access token the key is still sent, with a JSON null value.
    body["accessToken"] = accessToken ? Json(toStd(*accessToken)) : Json(nullptr);
    request.body = std::move(body);

    const auto response = co_await m_client.send(std::move(request));
    if (!response.accepted || response.status != 200) {
        co_return std::nullopt;
    }
    const auto json = response.jsonObject();
    if (!json) {
        co_return std::nullopt;
    }
    try {
        // A 200 reply without userToken gives an empty string, not null; only transport, status
        // and decoding failures give null.
        co_return optionalText(*json, "userToken").value_or(QString());
    } catch (const DecodeError&) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<bool>> RestfulAuthApi::requestPasswordResetEmail(QString email, QString languageCode)
{
    RestRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/reset/forgot");
    Json body = Json::object();
    body["token"] = toStd(m_clientToken);
    body["email"] = toStd(email);
    body["baseUrl"] = toStd(m_webBaseUrl);
    body["languageCode"] = toStd(languageCode);
    request.body = std::move(body);

    const auto response = co_await m_client.send(std::move(request));
    if (!response.accepted) {
        co_return std::nullopt;
    }
    // Any accepted status other than 200 gives false.
    co_return response.status == 200;
}

} // namespace vandrel::services
