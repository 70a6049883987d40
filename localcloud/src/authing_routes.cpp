// Authing's v2 authentication API as the China region uses it (public application configuration
// with the RSA key for passwords, login by e-mail, ID-token renewal, logout) and its federated
// single sign-on, which ends on the relay page that hands the user token to the opener.

#include "cloud_context.h"
#include "login_form.h"

#include <memory>

namespace localcloud {

namespace {

// These codes go back in the body's code field through replyJson rather than as a thrown
// HttpError, so a refused sign-in still gets an Authing-shaped reply.
constexpr int kWrongUserOrPassword = 2333;
constexpr int kNotLoggedIn = 2020;

// Every reply uses the {code, message, data} envelope. data defaults to JSON null, so refusals
// carry "data": null.
Json authingReply(int code, const std::string& message, Json data = nullptr)
{
    return Json { { "code", code }, { "message", message }, { "data", std::move(data) } };
}

// Given to the input helpers, which use it to build their 400 replies.
Json malformed(const std::string& message)
{
    return authingReply(400, message);
}

// The pool header must equal the seed's authing.userPoolId. The app header is optional and is
// checked only when it is present.
void requirePool(const CloudContext& context, const httplib::Request& request)
{
    const Json& authing = context.state.seed()["authing"];
    if (request.get_header_value("x-authing-userpool-id") != authing["userPoolId"].get<std::string>()) {
        throw HttpError(400, authingReply(400, "unknown user pool").dump());
    }
    const std::string appId = request.get_header_value("x-authing-app-id");
    if (!appId.empty() && appId != authing["appId"].get<std::string>()) {
        throw HttpError(400, authingReply(400, "unknown application").dump());
    }
}

// Seconds taken from the context's "authingTokenSeconds" setting, falling back to 1296000 s (15
// days).
long tokenLifetime(const CloudContext& context)
{
    return context.lifetime("authingTokenSeconds", 1296000);
}

// photo is null when the seeded user has no avatar, and emailVerified is always true.
// tokenExpiredAt is now plus tokenLifetime, formatted as RFC 3339.
Json userData(CloudContext& context, const Json& user, const std::string& token)
{
    return Json { { "id", user["id"] }, { "userPoolId", context.state.seed()["authing"]["userPoolId"] },
        { "email", user["email"] }, { "emailVerified", true }, { "nickname", user["displayName"] },
        { "photo", user.value("avatar", Json()) }, { "token", token },
        { "tokenExpiredAt", rfc3339(epochSeconds() + tokenLifetime(context)) } };
}

// matches[1] is the application id captured by the route pattern, and an unknown id gives 404.
// This handler skips the pool check. The key it returns is the one login decrypts passwords with.
void publicConfig(const CloudContext& context, const httplib::Request& request, httplib::Response& response)
{
    const Json& authing = context.state.seed()["authing"];
    if (std::string(request.matches[1]) != authing["appId"].get<std::string>()) {
        throw HttpError(404, authingReply(404, "application not found").dump());
    }
    replyJson(response,
        authingReply(200, "",
            Json { { "id", authing["appId"] }, { "userPoolId", authing["userPoolId"] },
                { "name", authing.value("appName", std::string()) }, { "identifier", authing["appId"] },
                { "publicKey", context.rsa.publicPem() } }));
}

// Both /login/email and /login/account reach here. Either path reads the body's email first and
// falls back to account.
void login(CloudContext& context, const httplib::Request& request, httplib::Response& response)
{
    requirePool(context, request);
    const Json body = input::jsonObject(request, malformed);
    auto account = input::optionalText(body, "email", malformed);
    if (!account) {
        account = input::optionalText(body, "account", malformed);
    }
    const auto encrypted = input::optionalText(body, "password", malformed);
    if (!account || !encrypted) {
        throw HttpError(400, authingReply(400, "give email (or account) and password").dump());
    }
    std::string ciphertext;
    std::string password;
    // The password must be base64 of an RSA PKCS#1 ciphertext made with publicConfig's key. Bad
    // base64 and a failed decryption give the same 400.
    if (!crypto::base64Decode(*encrypted, ciphertext) || !context.rsa.decryptPkcs1(ciphertext, password)) {
        throw HttpError(
            400, authingReply(400, "the password is not encrypted with the application's public key").dump());
    }
    const Json* user = context.state.userByEmail(*account);
    // An unknown e-mail, a user without a string password and a wrong password all get the same
    // reply, and the comparison takes constant time.
    if (!user || !(*user)["password"].is_string()
        || !crypto::constantTimeEquals((*user)["password"].get<std::string>(), password)) {
        return replyJson(response, authingReply(kWrongUserOrPassword, "账号或密码错误"));
    }
    // Each login issues a fresh token, and earlier tokens are left as they are.
    const std::string token = context.tokens.issue(TokenKind::AuthingUser, *user, tokenLifetime(context));
    replyJson(response, authingReply(200, "登录成功", userData(context, *user, token)));
}

std::optional<Json> bearerClaims(const CloudContext& context, const httplib::Request& request)
{
    std::string token = request.get_header_value("Authorization");
    // A header without the prefix is verified exactly as it was sent.
    if (token.rfind("Bearer ", 0) == 0) {
        token = token.substr(7);
    }
    return context.tokens.verify(TokenKind::AuthingUser, token);
}

void refreshToken(CloudContext& context, const httplib::Request& request, httplib::Response& response)
{
    requirePool(context, request);
    const auto claims = bearerClaims(context, request);
    // Renewal needs a token that still verifies and whose subject is still a seeded user. The
    // presented token is not revoked.
    const Json* user = claims ? context.state.userById(TokenService::subject(*claims)) : nullptr;
    if (!user) {
        return replyJson(response, authingReply(kNotLoggedIn, "尚未登录，无访问权限"));
    }
    const std::string token = context.tokens.issue(TokenKind::AuthingUser, *user, tokenLifetime(context));
    replyJson(response, authingReply(200, "", userData(context, *user, token)));
}

void logout(CloudContext& context, const httplib::Request& request, httplib::Response& response)
{
    requirePool(context, request);
    const auto claims = bearerClaims(context, request);
    if (!claims) {
        return replyJson(response, authingReply(kNotLoggedIn, "尚未登录，无访问权限"));
    }
    // Only a token that verifies can be revoked; any other token gets 2020.
    context.tokens.revoke(*claims);
    replyJson(response, authingReply(200, "已退出登录"));
}

// Federated single sign-on: one-time tickets from the login form to the relay page.
struct Federation {
    // Entries leave the map only when relayPage redeems them, so an unredeemed ticket stays after
    // its expiry.
    std::map<std::string, std::pair<std::string, std::int64_t>> tickets; // ticket -> user id, expiry
};

// True when any seeded SSO connection carries this identifier.
bool knownIdentifier(const CloudContext& context, const std::string& identifier)
{
    for (const auto& connection : context.state.seed()["ssoConnections"]) {
        if (connection.value("identifier", std::string()) == identifier) {
            return true;
        }
    }
    return false;
}

// error is empty for the first GET. identifier and state ride with the form, so the POST can check
// them and echo them back.
void federationForm(
    const CloudContext& context, const httplib::Request& request, httplib::Response& response, const std::string& error)
{
    const std::string identifier = request.get_param_value("identifier");
    if (!knownIdentifier(context, identifier)) {
        throw HttpError(400, "<p>Unknown identity provider.</p>", "text/html; charset=utf-8");
    }
    response.set_content(loginFormPage("Sign in to your organisation", "/authing/oidc-federation/login",
                             { { "identifier", identifier }, { "state", request.get_param_value("state") } }, error),
        "text/html; charset=utf-8");
}

void federationLogin(
    CloudContext& context, Federation& federation, const httplib::Request& request, httplib::Response& response)
{
    const auto form = input::form(request.body);
    const Json* user = context.state.userByEmail(input::formValue(form, "email"));
    const std::string password = input::formValue(form, "password");
    // The provider is checked before the password, so an unknown identifier gives 400 even with
    // correct credentials.
    if (!knownIdentifier(context, input::formValue(form, "identifier"))) {
        throw HttpError(400, "<p>Unknown identity provider.</p>", "text/html; charset=utf-8");
    }
    // This checks idpPassword, a seeded field separate from the v2 login's password. A failure
    // re-renders the form with a message rather than throwing.
    if (!user || !(*user)["idpPassword"].is_string()
        || !crypto::constantTimeEquals((*user)["idpPassword"].get<std::string>(), password)) {
        response.set_content(loginFormPage("Sign in to your organisation", "/authing/oidc-federation/login",
                                 { { "identifier", input::formValue(form, "identifier") },
                                     { "state", input::formValue(form, "state") } },
                                 "Wrong e-mail or password."),
            "text/html; charset=utf-8");
        return;
    }
    const std::string ticket = crypto::randomHex(16);
    // A ticket expires 120 s from now. One issued at t=1000 is still accepted at exactly 1120,
    // because relayPage tests expiry >= now.
    federation.tickets[ticket] = { (*user)["id"].get<std::string>(), epochSeconds() + 120 };
    response.set_redirect(context.state.baseUrl() + "/authing/interaction/federation/relayLoginState?ticket=" + ticket);
}

void relayPage(
    CloudContext& context, Federation& federation, const httplib::Request& request, httplib::Response& response)
{
    Json message = authingReply(kNotLoggedIn, "登录已失效");
    // An unknown, already used or expired ticket leaves this 2020 reply in place.
    const auto it = federation.tickets.find(request.get_param_value("ticket"));
    if (it != federation.tickets.end()) {
        const auto [userId, expiry] = it->second;
        // The ticket is erased before the user and expiry checks, so it works once even when those
        // checks fail.
        federation.tickets.erase(it);
        const Json* user = context.state.userById(userId);
        if (user && expiry >= epochSeconds()) {
            Json data
                = userData(context, *user, context.tokens.issue(TokenKind::AuthingUser, *user, tokenLifetime(context)));
            // The third-party access token is fresh random hex and is not stored.
            data["thirdPartyIdentity"] = Json { { "provider", "oidc" }, { "accessToken", crypto::randomHex(24) } };
            message = authingReply(200, "", std::move(data));
        }
    }
    std::string json = message.dump();
    // Some relay pages carry the message inside a script string, escaped once.
    const bool escaped = context.state.seed()["authing"].value("relayEscaped", false);
    std::string script = "window.opener && window.opener.postMessage(" + json + ", \"*\");";
    // Escaping backslashes and double quotes lets the script sit inside a JavaScript double-quoted
    // string, which Function(relay)() then runs. For example, "code" becomes \"code\".
    if (escaped) {
        std::string quoted;
        for (char c : script) {
            if (c == '\\' || c == '"') {
                quoted.push_back('\\');
            }
            quoted.push_back(c);
        }
        script = "var relay = \"" + quoted + "\";\nFunction(relay)();";
    }
    // Every "</" becomes "<\/" in both forms, so a value such as a "</script>" nickname cannot
    // close the script element early. The search resumes at the rewritten spot, which no longer
    // matches.
    for (std::size_t at = script.find("</"); at != std::string::npos; at = script.find("</", at)) {
        script.replace(at, 2, "<\\/");
    }
    response.set_content("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Authing</title></head><body>\n"
                         "<p>Signing in…</p>\n<script>\n"
            + script + "\n</script>\n</body></html>\n",
        "text/html; charset=utf-8");
}

} // namespace

// The handlers capture context by reference, so it must outlive the router.
void registerAuthingRoutes(HttpRouter& router, CloudContext& context)
{
    router.get("/authing/api/v2/applications/([^/]+)/public-config",
        [&context](const auto& rq, auto& rs) { publicConfig(context, rq, rs); });
    router.post(
        "/authing/api/v2/login/(email|account)", [&context](const auto& rq, auto& rs) { login(context, rq, rs); });
    router.post(
        "/authing/api/v2/users/refresh-token", [&context](const auto& rq, auto& rs) { refreshToken(context, rq, rs); });
    router.get("/authing/api/v2/logout", [&context](const auto& rq, auto& rs) { logout(context, rq, rs); });
    router.post("/authing/api/v2/logout", [&context](const auto& rq, auto& rs) { logout(context, rq, rs); });

    // One Federation is shared by the POST login and the relay page, so a ticket issued by one is
    // found by the other. It lives as long as the handlers holding it.
    auto federation = std::make_shared<Federation>();
    router.get("/authing/oidc-federation/login",
        [&context](const auto& rq, auto& rs) { federationForm(context, rq, rs, std::string()); });
    router.post("/authing/oidc-federation/login",
        [&context, federation](const auto& rq, auto& rs) { federationLogin(context, *federation, rq, rs); });
    router.get("/authing/interaction/federation/relayLoginState",
        [&context, federation](const auto& rq, auto& rs) { relayPage(context, *federation, rq, rs); });
}

} // namespace localcloud
