// The maker's admin host: identity-provider lookup, OAuth validation, password-reset mail, activity
// reports, the IP-access check, organisation settings and temporary object-storage credentials.

#include "cloud_context.h"
#include "external_id_tokens.h"

namespace localcloud {

namespace {

using input::restError;

// Calls without a user carry the admin client token in the body.
Json clientBody(const CloudContext& context, const httplib::Request& request)
{
    // The body must parse as a JSON object. The client-token check is left to the context, and the
    // whole body, token included, goes back to the caller.
    Json body = input::jsonObject(request, restError);
    if (!context.adminClientTokenMatches(body)) {
        throw HttpError(401, restError("invalid client token").dump());
    }
    return body;
}

const Json* connectionFor(const CloudContext& context, const Json& body)
{
    const auto email = input::optionalText(body, "email", restError);
    const auto hostname = input::optionalText(body, "hostname", restError);
    if (!email && !hostname) {
        throw HttpError(400, restError("give email or hostname").dump());
    }
    std::string domain;
    std::string label;
    if (email) {
        const std::size_t at = email->rfind('@');
        // Rejects an address with no '@' or one that ends in '@', such as "user@".
        if (at == std::string::npos || at + 1 >= email->size()) {
            throw HttpError(400, restError("invalid email").dump());
        }
        domain = toLower(email->substr(at + 1));
    } else {
        // The application appends its own organisation-domain suffix; the organisation is its first label.
        label = toLower(hostname->substr(0, hostname->find('.')));
    }
    for (const auto& connection : context.state.seed()["ssoConnections"]) {
        if ((email && connection.value("emailDomain", std::string()) == domain)
            || (!email && !label.empty() && connection.value("subdomain", std::string()) == label)) {
            return &connection;
        }
    }
    return nullptr;
}

// Builds an OIDC implicit-flow authorize address on this service. The ID token is posted back to
// /__/auth/handler. The state and nonce are fresh random hex that this function does not keep.
std::string implicitLoginUrl(const CloudContext& context, const std::string& clientId)
{
    const std::string redirect = context.state.baseUrl() + "/__/auth/handler";
    return context.state.baseUrl() + "/oidc/authorize?client_id=" + input::urlEncode(clientId)
        + "&response_type=id_token&scope=openid%20email%20profile&redirect_uri=" + input::urlEncode(redirect)
        + "&response_mode=form_post&state=" + crypto::randomHex(12) + "&nonce=" + crypto::randomHex(12);
}

void checkIdp(const CloudContext& context, const httplib::Request& request, httplib::Response& response)
{
    const Json body = clientBody(context, request);
    const Json* connection = connectionFor(context, body);
    // An unknown domain gets a plain-text 404, not a JSON error.
    if (!connection) {
        response.status = 404;
        response.set_content("SSO not supported for this domain", "text/plain");
        return;
    }
    Json reply;
    // gcpIdp and identifier are read from every matched connection, while grantType is copied only
    // when present and not null. An implicitClientId takes precedence over a fixed loginUrl.
    reply["gcpIdp"] = (*connection)["gcpIdp"];
    if (connection->contains("grantType") && !(*connection)["grantType"].is_null()) {
        reply["grantType"] = (*connection)["grantType"];
    }
    if (connection->contains("implicitClientId")) {
        reply["loginUrl"] = implicitLoginUrl(context, (*connection)["implicitClientId"].get<std::string>());
    } else if (connection->contains("loginUrl")) {
        reply["loginUrl"] = (*connection)["loginUrl"];
    }
    reply["identifier"] = (*connection)["identifier"];
    reply["ssoLoginOnly"] = connection->value("ssoLoginOnly", false);
    replyJson(response, reply);
}

// Tries the ID token in order as this service's OIDC ID token (user found by e-mail), then as an
// Authing user token (user found by subject id), then as an external provider token checked
// against the seed. The first kind that verifies decides the user, and if none does the call fails
// with 401.
void validateOAuth(CloudContext& context, const httplib::Request& request, httplib::Response& response)
{
    const Json body = clientBody(context, request);
    const std::string idToken = input::text(body, "idToken", restError);
    const auto accessToken = input::optionalText(body, "accessToken", restError);
    const Json* user = nullptr;
    std::optional<Json> external;
    if (const auto claims = context.tokens.verify(TokenKind::OidcId, idToken)) {
        user = context.state.userByEmail(claims->value("email", std::string()));
    } else if (const auto authing = context.tokens.verify(TokenKind::AuthingUser, idToken)) {
        user = context.state.userById(TokenService::subject(*authing));
    } else if ((external = verifyExternalIdToken(context.state.seed(), idToken))) {
        user = context.state.userByEmail(external->value("email", std::string()));
    }
    if (!user) {
        throw HttpError(401, restError("the identity provider's token is not valid").dump());
    }
    // An external ID token's access token is checked against that token's issuer and subject. In
    // every other case both tokens must be this service's OIDC tokens with equal subjects. So an
    // Authing ID token sent with an access token is refused, because it never verifies as OidcId.
    if (accessToken && external) {
        if (!externalAccessTokenMatches(
                external->value("iss", std::string()), *accessToken, external->value("sub", std::string()))) {
            throw HttpError(401, restError("the access token does not belong to the ID token").dump());
        }
    } else if (accessToken) {
        const auto access = context.tokens.verify(TokenKind::OidcAccess, *accessToken);
        const auto id = context.tokens.verify(TokenKind::OidcId, idToken);
        if (!access || !id || TokenService::subject(*access) != TokenService::subject(*id)) {
            throw HttpError(401, restError("the access token does not belong to the ID token").dump());
        }
    }
    Json reply { { "success", true } };
    // The user token is returned unless the seed sets validateOAuthReturnsUserToken to false, and
    // 3600 is passed as its lifetime.
    if (context.state.seed().value("validateOAuthReturnsUserToken", true)) {
        reply["userToken"] = context.tokens.issue(TokenKind::Custom, *user, 3600);
    }
    replyJson(response, reply);
}

void forgotPassword(CloudContext& context, const httplib::Request& request, httplib::Response& response)
{
    const Json body = clientBody(context, request);
    const std::string email = input::text(body, "email", restError);
    const std::string baseUrl = input::text(body, "baseUrl", restError);
    const std::string languageCode = input::text(body, "languageCode", restError);
    // The only format check is the presence of an '@'.
    if (email.find('@') == std::string::npos) {
        throw HttpError(400, restError("invalid email").dump());
    }
    // The same answer for known and unknown addresses, so the call cannot probe for accounts.
    context.state.addRecord("passwordResets",
        Json { { "email", email }, { "baseUrl", baseUrl }, { "languageCode", languageCode },
            { "known", context.state.userByEmail(email) != nullptr }, { "time", nowRfc3339() } });
    replyJson(response, Json { { "success", true } });
}

// Requires type, userId, email, product and device.hardware/os/version as text, although only
// type, userId and email are used afterwards. userId and email must name the same user, compared
// without regard to case.
void loginActivity(CloudContext& context, const httplib::Request& request, httplib::Response& response)
{
    const Json body = clientBody(context, request);
    const std::string type = input::text(body, "type", restError);
    const std::string userId = input::text(body, "userId", restError);
    const std::string email = input::text(body, "email", restError);
    input::text(body, "product", restError);
    const Json& device = input::object(body, "device", restError);
    for (const char* key : { "hardware", "os", "version" }) {
        input::text(device, key, restError);
    }
    const Json* user = context.state.userById(userId);
    if (!user || toLower((*user)["email"].get<std::string>()) != toLower(email)) {
        throw HttpError(400, restError("userId and email do not name one user").dump());
    }
    Json record = body;
    // The stored record is the request body minus any token field, with a server timestamp added.
    // Erasing an absent key does nothing.
    record.erase("token");
    record["time"] = nowRfc3339();
    context.state.addRecord("loginActivities", std::move(record));
    replyJson(response, Json { { "success", true }, { "type", type } });
}

void lastInteraction(CloudContext& context, const httplib::Request& request, httplib::Response& response)
{
    const Json& user = context.requireUser(request.get_header_value("x-user-token"));
    const std::string time = nowRfc3339();
    // The record and the reply share one timestamp.
    context.state.addRecord("lastInteractions", Json { { "userId", user["id"] }, { "time", time } });
    replyJson(response,
        Json { { "success", true }, { "item", Json { { "userId", user["id"] }, { "lastInteraction", time } } } });
}

void checkIpAccess(const CloudContext& context, const httplib::Request& request, httplib::Response& response)
{
    const Json& user = context.requireUser(request.get_header_value("x-user-token"));
    const Json* organization = context.state.organization(user["organization"].get<std::string>());
    const Json allowedIps = organization ? organization->value("allowedIps", Json()) : Json();
    bool allowed = true;
    if (allowedIps.is_array()) {
        allowed = false;
        for (const auto& ip : allowedIps) {
            allowed = allowed || (ip.is_string() && ip.get<std::string>() == request.remote_addr);
        }
    }
    replyJson(response,
        Json {
            { "success", allowed }, { "item", Json { { "allowed", allowed }, { "clientIP", request.remote_addr } } } },
        allowed ? 200 : 403);
}

// Only the "get" action is served. The userToken in the body must resolve to a member of the named
// organisation. A missing organisation, or one without settings, answers {}.
void organizationSettings(const CloudContext& context, const httplib::Request& request, httplib::Response& response)
{
    const Json body = clientBody(context, request);
    if (input::text(body, "action", restError) != "get") {
        throw HttpError(400, restError("unsupported action").dump());
    }
    const std::string organizationId = input::text(body, "organization", restError);
    const Json* user = &context.requireUser(input::text(body, "userToken", restError));
    if ((*user)["organization"] != organizationId) {
        throw HttpError(403, restError("not a member of this organisation").dump());
    }
    const Json* organization = context.state.organization(organizationId);
    replyJson(response, organization ? organization->value("settings", Json::object()) : Json::object());
}

// The idToken field is resolved with requireUser, the same way as a user token. The organisation
// and role sent must both equal the user's own, and viewers are refused. The lifetime is looked up
// under stsSeconds, with 900 passed as the default.
void stsToken(CloudContext& context, const httplib::Request& request, httplib::Response& response)
{
    const Json body = clientBody(context, request);
    const Json& data = input::object(body, "data", restError);
    const std::string organization = input::text(data, "organization", restError);
    const std::string role = input::text(data, "role", restError);
    const Json* user = &context.requireUser(input::text(data, "idToken", restError));
    if ((*user)["organization"] != organization || (*user)["role"] != role) {
        throw HttpError(403, restError("organisation or role does not match the user").dump());
    }
    if (role == "viewer") {
        throw HttpError(403, restError("a viewer may not upload").dump());
    }
    const StsCredential& credential
        = context.state.issueSts(organization, (*user)["id"].get<std::string>(), context.lifetime("stsSeconds", 900));
    const Json& oss = context.state.seed()["oss"];
    // The storage coordinates come straight from the seed's oss object. The credential fields go
    // under PascalCase keys inside sts.Credentials.
    replyJson(response,
        Json { { "ossBucketRegion", oss["bucketRegion"] }, { "ossBucketName", oss["bucketName"] },
            { "endpoint", oss["endpoint"] }, { "accelerateEndpoint", oss["accelerateEndpoint"] },
            { "sts",
                Json { { "RequestId", crypto::uuid4() },
                    { "Credentials",
                        Json { { "SecurityToken", credential.securityToken }, { "AccessKeyId", credential.accessKeyId },
                            { "AccessKeySecret", credential.accessKeySecret },
                            { "Expiration", rfc3339(credential.expiresAt) } } } } } });
}

} // namespace

void registerMakerAdminRoutes(HttpRouter& router, CloudContext& context)
{
    // Every handler captures the context by reference, so the context must outlive the router.
    // last-interaction is registered as PATCH, and every other route as POST.
    router.post("/admin/sso/check-idp", [&context](const auto& rq, auto& rs) { checkIdp(context, rq, rs); });
    router.post("/admin/sso/validate-oauth", [&context](const auto& rq, auto& rs) { validateOAuth(context, rq, rs); });
    router.post("/admin/reset/forgot", [&context](const auto& rq, auto& rs) { forgotPassword(context, rq, rs); });
    router.post("/admin/login-activity", [&context](const auto& rq, auto& rs) { loginActivity(context, rq, rs); });
    router.patch("/admin/v1/admin/user/last-interaction",
        [&context](const auto& rq, auto& rs) { lastInteraction(context, rq, rs); });
    router.post("/admin/v1/permission/check-ip-access",
        [&context](const auto& rq, auto& rs) { checkIpAccess(context, rq, rs); });
    router.post("/admin/admin/organization/settings",
        [&context](const auto& rq, auto& rs) { organizationSettings(context, rq, rs); });
    router.post("/admin/secret/ali/sts/token", [&context](const auto& rq, auto& rs) { stsToken(context, rq, rs); });
}

} // namespace localcloud
