// The cloud platform's authentication REST protocol, on the paths its local emulator uses:
// password, custom-token and identity-provider sign-in, and the refresh of an ID token.

#include "cloud_context.h"
#include "external_id_tokens.h"

namespace localcloud {

namespace {

// Each route is this prefix plus the method name, such as ".../accounts:signInWithPassword".
const std::string kToolkit = "/identitytoolkit.googleapis.com/v1/accounts:";

// The platform's error shape: code and message, repeated in a one-element "errors" array.
Json platformError(int code, const std::string& message)
{
    return Json { { "error",
        Json { { "code", code }, { "message", message },
            { "errors",
                Json::array(
                    { Json { { "message", message }, { "domain", "global" }, { "reason", "invalid" } } }) } } } };
}

// Throwing lets the router turn the error into the reply. Being noreturn, it lets callers go on
// with no else branch.
[[noreturn]] void fail(const std::string& message, int code = 400)
{
    throw HttpError(code, platformError(code, message).dump());
}

// Passed to the input helpers as the error builder, so malformed bodies get the platform's
// INVALID_ARGUMENT shape.
Json malformed(const std::string& message)
{
    return platformError(400, "INVALID_ARGUMENT : " + message);
}

// Only the presence of a "key" query parameter is checked; any non-empty value passes.
void requireApiKey(const httplib::Request& request)
{
    if (request.get_param_value("key").empty()) {
        throw HttpError(403, platformError(403, "The request is missing a valid API key.").dump());
    }
}

// Form or JSON, as the client chose.
std::map<std::string, std::string> fields(const httplib::Request& request)
{
    std::map<std::string, std::string> out;
    // The type must begin with the form type, so "application/x-www-form-urlencoded;
    // charset=UTF-8" also counts as a form.
    if (request.get_header_value("Content-Type").find("application/x-www-form-urlencoded") == 0) {
        for (const auto& [name, value] : input::form(request.body)) {
            // emplace keeps the first value of a field that appears more than once.
            out.emplace(name, value);
        }
        return out;
    }
    const Json body = input::jsonObject(request, malformed);
    for (const auto& [name, value] : body.items()) {
        // Non-string JSON values are dropped, so a numeric field reads as absent.
        if (value.is_string()) {
            out.emplace(name, value.get<std::string>());
        }
    }
    return out;
}

// Builds the shared sign-in reply. It holds a fresh platform ID token, a refresh token, and
// expiresIn as a decimal string, such as "3600" when idTokenSeconds is not configured.
Json signedIn(CloudContext& context, const Json& user, const char* kind)
{
    const long lifetime = context.lifetime("idTokenSeconds", 3600);
    Json reply;
    reply["kind"] = kind;
    reply["localId"] = user["id"];
    reply["email"] = user["email"];
    reply["displayName"] = user["displayName"];
    reply["idToken"] = context.tokens.issue(TokenKind::PlatformId, user, lifetime);
    reply["registered"] = true;
    reply["refreshToken"] = context.tokens.issueRefreshToken(user);
    reply["expiresIn"] = std::to_string(lifetime);
    return reply;
}

void signInWithPassword(CloudContext& context, const httplib::Request& request, httplib::Response& response)
{
    requireApiKey(request);
    const Json body = input::jsonObject(request, malformed);
    const auto email = input::optionalText(body, "email", malformed);
    const auto password = input::optionalText(body, "password", malformed);
    // The checks run in a fixed order, so a request that is wrong in several ways gets the first
    // error. A missing email is reported before a missing password.
    if (!email || email->find('@') == std::string::npos) {
        fail("INVALID_EMAIL");
    }
    if (!password || password->empty()) {
        fail("MISSING_PASSWORD");
    }
    const Json* user = context.state.userByEmail(*email);
    if (!user) {
        fail("EMAIL_NOT_FOUND");
    }
    // An account that signs in only through its identity provider has no password to match.
    if (!(*user)["password"].is_string()) {
        fail("INVALID_LOGIN_CREDENTIALS");
    }
    // The comparison takes the same time wherever the texts differ, so response timing does not
    // reveal how much of the password matched.
    if (!crypto::constantTimeEquals((*user)["password"].get<std::string>(), *password)) {
        fail("INVALID_PASSWORD");
    }
    replyJson(response, signedIn(context, *user, "identitytoolkit#VerifyPasswordResponse"));
}

void signInWithCustomToken(CloudContext& context, const httplib::Request& request, httplib::Response& response)
{
    requireApiKey(request);
    const Json body = input::jsonObject(request, malformed);
    const auto token = input::optionalText(body, "token", malformed);
    if (!token || token->empty()) {
        fail("MISSING_CUSTOM_TOKEN");
    }
    const auto claims = context.tokens.verify(TokenKind::Custom, *token);
    if (!claims) {
        fail("INVALID_CUSTOM_TOKEN");
    }
    // The token's subject must name an existing user; custom tokens never create accounts, so
    // isNewUser is always false.
    const Json* user = context.state.userById(TokenService::subject(*claims));
    if (!user) {
        fail("USER_NOT_FOUND");
    }
    Json result = signedIn(context, *user, "identitytoolkit#VerifyCustomTokenResponse");
    result["isNewUser"] = false;
    replyJson(response, result);
}

// A provider counts as known when some seed "ssoConnections" entry has it as its "gcpIdp".
bool knownProvider(const CloudContext& context, const std::string& providerId)
{
    for (const auto& connection : context.state.seed()["ssoConnections"]) {
        if (connection.value("gcpIdp", std::string()) == providerId) {
            return true;
        }
    }
    return false;
}

void signInWithIdp(CloudContext& context, const httplib::Request& request, httplib::Response& response)
{
    requireApiKey(request);
    const Json body = input::jsonObject(request, malformed);
    const auto postBody = input::optionalText(body, "postBody", malformed);
    const auto requestUri = input::optionalText(body, "requestUri", malformed);
    // requestUri is only checked for presence here; nothing else in this handler reads it.
    if (!requestUri || requestUri->empty()) {
        fail("MISSING_REQUEST_URI");
    }
    if (!postBody || postBody->empty()) {
        fail("INVALID_IDP_RESPONSE : the postBody is empty");
    }
    // The provider's response arrives as a form inside postBody, such as
    // "providerId=P&id_token=T&access_token=A".
    const auto form = input::form(*postBody);
    const std::string providerId = input::formValue(form, "providerId");
    if (!knownProvider(context, providerId)) {
        fail("INVALID_PROVIDER_ID : Provider Id is not supported.");
    }
    const std::string idToken = input::formValue(form, "id_token");
    // Tokens issued by this emulator are tried first. Only if they fail does the external check
    // run, which makes network requests while the state lock is held.
    auto claims = context.tokens.verify(TokenKind::OidcId, idToken);
    if (!claims) {
        claims = verifyExternalIdToken(context.state.seed(), idToken);
    }
    if (!claims) {
        fail("INVALID_IDP_RESPONSE : the ID token is not valid");
    }
    const Json* user = context.state.userByEmail(claims->value("email", std::string()));
    // Sign-in is matched to an existing account by the token's email claim. An unknown email is
    // refused, and no account is created.
    if (!user) {
        fail("ADMIN_ONLY_OPERATION");
    }
    Json result = signedIn(context, *user, "identitytoolkit#VerifyAssertionResponse");
    result["providerId"] = providerId;
    result["federatedId"] = TokenService::subject(*claims);
    result["emailVerified"] = true;
    result["oauthIdToken"] = idToken;
    // The access token is echoed back only when the form carried one.
    const std::string accessToken = input::formValue(form, "access_token");
    if (!accessToken.empty()) {
        result["oauthAccessToken"] = accessToken;
    }
    replyJson(response, result);
}

// The token endpoint's error shape differs from platformError: it has a "status" field and no
// "errors" array.
Json secureTokenError(const std::string& message)
{
    return Json { { "error", Json { { "code", 400 }, { "message", message }, { "status", "INVALID_ARGUMENT" } } } };
}

void refreshIdToken(CloudContext& context, const httplib::Request& request, httplib::Response& response)
{
    requireApiKey(request);
    // Accepts form or JSON bodies alike, through fields.
    const auto values = fields(request);
    const auto valueOf = [&values](const char* name) {
        const auto it = values.find(name);
        return it == values.end() ? std::string() : it->second;
    };
    // refuse always throws, so each failed check below ends the request.
    const auto refuse = [](const std::string& message) { throw HttpError(400, secureTokenError(message).dump()); };
    if (valueOf("grant_type") != "refresh_token") {
        refuse("INVALID_GRANT_TYPE");
    }
    const std::string refreshToken = valueOf("refresh_token");
    if (refreshToken.empty()) {
        refuse("MISSING_REFRESH_TOKEN");
    }
    const auto userId = context.tokens.refreshTokenUser(refreshToken);
    if (!userId) {
        refuse("INVALID_REFRESH_TOKEN");
    }
    const Json* user = context.state.userById(*userId);
    if (!user) {
        refuse("USER_NOT_FOUND");
    }
    const long lifetime = context.lifetime("idTokenSeconds", 3600);
    // A fresh ID token is issued, and the same refresh token is returned unchanged. The same value
    // is sent as both access_token and id_token.
    const std::string idToken = context.tokens.issue(TokenKind::PlatformId, *user, lifetime);
    replyJson(response,
        Json { { "access_token", idToken }, { "expires_in", std::to_string(lifetime) }, { "token_type", "Bearer" },
            { "refresh_token", refreshToken }, { "id_token", idToken }, { "user_id", *userId },
            { "project_id", context.state.seed()["cloudPlatform"]["projectId"] } });
}

} // namespace

void registerIdentityToolkitRoutes(HttpRouter& router, CloudContext& context)
{
    // Each route captures the context by reference, so the context must outlive the server that
    // calls these handlers.
    router.post(
        kToolkit + "signInWithPassword", [&context](const auto& rq, auto& rs) { signInWithPassword(context, rq, rs); });
    router.post(kToolkit + "signInWithCustomToken",
        [&context](const auto& rq, auto& rs) { signInWithCustomToken(context, rq, rs); });
    router.post(kToolkit + "signInWithIdp", [&context](const auto& rq, auto& rs) { signInWithIdp(context, rq, rs); });
    router.post("/securetoken.googleapis.com/v1/token",
        [&context](const auto& rq, auto& rs) { refreshIdToken(context, rq, rs); });
}

} // namespace localcloud
