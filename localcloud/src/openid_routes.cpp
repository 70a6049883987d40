// A minimal OpenID Connect provider for single sign-on: discovery, an authorization endpoint with a
// sign-in form (code and implicit responses, the state echoed, form_post honoured), the token
// endpoint for the code, and the landing page of the redirect address.

#include "cloud_context.h"
#include "login_form.h"

#include <memory>

namespace localcloud {

namespace {

// Implements a small OpenID Connect provider whose clients come from the seed's oidcClients and
// whose users come from the shared state. A GET of /oidc/authorize validates the request and shows
// a sign-in form that carries the parameters along. The POST revalidates them, checks the user's
// idpPassword, and then either stores a one-time authorization code in the shared OpenIdSessions
// or issues tokens directly. The answer goes back by redirect (query or fragment) or by an
// auto-submitting form_post page. POST /oidc/token authenticates the client, removes the code from
// the map and issues an access token and an ID token.
struct AuthorizationCode {
    std::string clientId;
    std::string redirectUri;
    std::string userId;
    std::string nonce;
    std::int64_t expiresAt = 0;
};

struct OpenIdSessions {
    // Maps each issued code to what it was issued for. An entry is removed when it is presented to
    // the token endpoint; codes never presented stay in memory.
    std::map<std::string, AuthorizationCode> codes;
};

using Fields = std::vector<std::pair<std::string, std::string>>;

// These are the parameters copied into the sign-in form and checked again when it is submitted.
const char* const kAuthorizationParameters[]
    = { "client_id", "redirect_uri", "response_type", "scope", "state", "nonce", "response_mode" };

// Linear search of the seeded clients; the first entry with a matching clientId wins, and nullptr
// means there is none.
const Json* clientOf(const CloudContext& context, const std::string& clientId)
{
    for (const auto& client : context.state.seed()["oidcClients"]) {
        if (client.value("clientId", std::string()) == clientId) {
            return &client;
        }
    }
    return nullptr;
}

bool redirectRegistered(const Json& client, const std::string& redirectUri)
{
    // The redirect address must equal a registered one exactly, with no prefix matching or
    // normalisation.
    for (const auto& uri : client["redirectUris"]) {
        if (uri == redirectUri) {
            return true;
        }
    }
    return false;
}

void discovery(const CloudContext& context, const httplib::Request&, httplib::Response& response)
{
    // Every advertised endpoint is derived from the state's base URL plus /oidc, so the discovery
    // answer follows wherever the service is reached.
    const std::string issuer = context.state.baseUrl() + "/oidc";
    response.set_content(
        Json { { "issuer", issuer }, { "authorization_endpoint", issuer + "/authorize" },
            { "token_endpoint", issuer + "/token" },
            { "response_types_supported", Json::array({ "code", "id_token", "id_token token" }) },
            { "response_modes_supported", Json::array({ "query", "fragment", "form_post" }) },
            { "scopes_supported", Json::array({ "openid", "profile", "email" }) },
            { "subject_types_supported", Json::array({ "public" }) },
            { "id_token_signing_alg_values_supported", Json::array({ "HS256" }) },
            { "token_endpoint_auth_methods_supported", Json::array({ "client_secret_post", "client_secret_basic" }) },
            { "grant_types_supported", Json::array({ "authorization_code", "implicit" }) } }
            .dump(),
        "application/json");
}

// The page is returned to the browser with status 400, and the message is escaped before it is
// placed in the HTML.
[[noreturn]] void badAuthorization(const std::string& message)
{
    // With an unknown client or redirect address nothing may be sent back to that address.
    throw HttpError(400,
        "<!DOCTYPE html>\n<html><body><h1>Sign-in request refused</h1><p>" + htmlEscape(message)
            + "</p></body></html>\n",
        "text/html; charset=utf-8");
}

// Checks a request's client, redirect address and response type; returns the parameters to carry.
Fields checkedParameters(const CloudContext& context, const std::function<std::string(const char*)>& value)
{
    // value hides where the parameters come from (the query string on GET, the form body on POST),
    // so both steps apply the same checks in the same order.
    const Json* client = clientOf(context, value("client_id"));
    if (!client) {
        badAuthorization("Unknown client_id.");
    }
    if (!redirectRegistered(*client, value("redirect_uri"))) {
        badAuthorization("The redirect_uri is not registered for this client.");
    }
    const std::string type = value("response_type");
    // Both spellings of the hybrid type are accepted.
    if (type != "code" && type != "id_token" && type != "id_token token" && type != "token id_token") {
        badAuthorization("Unsupported response_type.");
    }
    // A client without a secret is limited to the implicit types, since the token endpoint
    // requires a string clientSecret.
    if (type == "code" && (*client)["clientSecret"].is_null()) {
        badAuthorization("This client may not use the code flow.");
    }
    if (type != "code" && value("nonce").empty()) {
        badAuthorization("The implicit flow needs a nonce.");
    }
    // This is a substring check, so any scope text that contains openid passes.
    if (value("scope").find("openid") == std::string::npos) {
        badAuthorization("The scope must include openid.");
    }
    Fields fields;
    // All seven parameters are carried, even empty ones, so the form posts back exactly what was
    // checked.
    for (const char* name : kAuthorizationParameters) {
        fields.emplace_back(name, value(name));
    }
    return fields;
}

void authorizeForm(const CloudContext& context, const httplib::Request& request, httplib::Response& response)
{
    const Fields fields
        = checkedParameters(context, [&request](const char* name) { return request.get_param_value(name); });
    // The form posts back to the same path, where authorizeSubmit handles it; no error is shown on
    // first display.
    response.set_content(loginFormPage("Sign in with localcloud SSO", "/oidc/authorize", fields, std::string()),
        "text/html; charset=utf-8");
}

std::string query(const Fields& fields)
{
    std::string out;
    for (const auto& [name, value] : fields) {
        // Names and values are URL-encoded and joined with &, e.g. the fields (code, c1) and
        // (state, s) give "code=c1&state=s".
        out += (out.empty() ? "" : "&") + input::urlEncode(name) + "=" + input::urlEncode(value);
    }
    return out;
}

void authorizeSubmit(
    CloudContext& context, OpenIdSessions& sessions, const httplib::Request& request, httplib::Response& response)
{
    const auto form = input::form(request.body);
    const auto value = [&form](const char* name) { return input::formValue(form, name); };
    // The checks run again because the hidden fields come back from the browser and need not match
    // what the GET saw.
    const Fields carried = checkedParameters(context, value);
    const Json* user = context.state.userByEmail(value("email"));
    // An unknown user, a user without a string idpPassword, and a wrong password all get the same
    // message, and the form is shown again with the carried parameters.
    if (!user || !(*user)["idpPassword"].is_string()
        || !crypto::constantTimeEquals((*user)["idpPassword"].get<std::string>(), value("password"))) {
        response.set_content(
            loginFormPage("Sign in with localcloud SSO", "/oidc/authorize", carried, "Wrong e-mail or password."),
            "text/html; charset=utf-8");
        return;
    }
    const std::string type = value("response_type");
    const std::string redirectUri = value("redirect_uri");
    Fields answer;
    if (type == "code") {
        // The code is 24 random bytes in URL-safe base64, so it needs no escaping in a query. Its
        // lifetime defaults to 120 seconds unless configured.
        const std::string code = crypto::base64UrlEncode(crypto::randomBytes(24));
        sessions.codes[code] = { value("client_id"), redirectUri, (*user)["id"].get<std::string>(), value("nonce"),
            epochSeconds() + context.lifetime("authorizationCodeSeconds", 120) };
        answer.emplace_back("code", code);
    } else {
        // The ID token carries the client as aud and the request's nonce. An access token is added
        // only for the two hybrid spellings, detected by a space next to "token".
        const long lifetime = context.lifetime("idTokenSeconds", 3600);
        answer.emplace_back("id_token",
            context.tokens.issue(TokenKind::OidcId, *user, lifetime,
                Json { { "aud", value("client_id") }, { "nonce", value("nonce") } }));
        if (type.find("token ") != std::string::npos || type.find(" token") != std::string::npos) {
            answer.emplace_back("access_token", context.tokens.issue(TokenKind::OidcAccess, *user, lifetime));
            answer.emplace_back("token_type", "Bearer");
            answer.emplace_back("expires_in", std::to_string(lifetime));
        }
    }
    // state is echoed only when the client supplied one.
    if (!value("state").empty()) {
        answer.emplace_back("state", value("state"));
    }
    // The answer fields are posted to the redirect address as hidden inputs. The page submits
    // itself on load, and shows a button when scripts are off.
    if (value("response_mode") == "form_post") {
        std::string html = "<!DOCTYPE html>\n<html><body onload=\"document.forms[0].submit()\">\n<form method=\"post\" "
                           "action=\""
            + htmlEscape(redirectUri) + "\">\n";
        for (const auto& [name, field] : answer) {
            html += "<input type=\"hidden\" name=\"" + htmlEscape(name) + "\" value=\"" + htmlEscape(field) + "\">\n";
        }
        html += "<noscript><button type=\"submit\">Continue</button></noscript>\n</form>\n</body></html>\n";
        response.set_content(html, "text/html; charset=utf-8");
        return;
    }
    // Implicit answers always go in the fragment. A code goes in the query unless fragment was
    // asked for, joined with & when the address already has a query, e.g. "cb?x=1" becomes
    // "cb?x=1&code=...".
    const bool fragment = type != "code" || value("response_mode") == "fragment";
    response.set_redirect(
        redirectUri + (fragment ? "#" : (redirectUri.find('?') == std::string::npos ? "?" : "&")) + query(answer));
}

[[noreturn]] void tokenFail(int status, const std::string& error, const std::string& description)
{
    throw HttpError(status, Json { { "error", error }, { "error_description", description } }.dump());
}

void token(
    CloudContext& context, OpenIdSessions& sessions, const httplib::Request& request, httplib::Response& response)
{
    // find(...) != 0 requires the header to start with the form type, so a following ";
    // charset=..." is still accepted.
    if (request.get_header_value("Content-Type").find("application/x-www-form-urlencoded") != 0) {
        tokenFail(400, "invalid_request", "the body must be form-encoded");
    }
    const auto form = input::form(request.body);
    std::string clientId = input::formValue(form, "client_id");
    std::string secret = input::formValue(form, "client_secret");
    const std::string basic = request.get_header_value("Authorization");
    // HTTP Basic credentials replace the form values when they decode and contain a colon. They
    // are split at the first colon, and both halves are URL-decoded.
    if (basic.rfind("Basic ", 0) == 0) {
        std::string decoded;
        if (crypto::base64Decode(basic.substr(6), decoded) && decoded.find(':') != std::string::npos) {
            clientId = httplib::detail::decode_url(decoded.substr(0, decoded.find(':')), true);
            secret = httplib::detail::decode_url(decoded.substr(decoded.find(':') + 1), true);
        }
    }
    const Json* client = clientOf(context, clientId);
    // A client without a string secret cannot authenticate here at all.
    if (!client || !(*client)["clientSecret"].is_string()
        || !crypto::constantTimeEquals((*client)["clientSecret"].get<std::string>(), secret)) {
        tokenFail(401, "invalid_client", "unknown client or wrong secret");
    }
    if (input::formValue(form, "grant_type") != "authorization_code") {
        tokenFail(400, "unsupported_grant_type", "only authorization_code is supported");
    }
    // A missing code, an unknown code and an already used code are all answered as invalid_grant.
    const auto it = sessions.codes.find(input::formValue(form, "code"));
    if (it == sessions.codes.end()) {
        tokenFail(400, "invalid_grant", "unknown or used code");
    }
    // A code is good for one exchange, whatever its outcome.
    const AuthorizationCode code = it->second;
    sessions.codes.erase(it);
    // These checks run after the erase, so a code that is expired, or presented by another client
    // or with another redirect address, is used up as well.
    if (code.expiresAt < epochSeconds() || code.clientId != clientId
        || code.redirectUri != input::formValue(form, "redirect_uri")) {
        tokenFail(400, "invalid_grant", "the code has expired or was issued for another client or redirect_uri");
    }
    const Json* user = context.state.userById(code.userId);
    if (!user) {
        tokenFail(400, "invalid_grant", "the user no longer exists");
    }
    const long lifetime = context.lifetime("idTokenSeconds", 3600);
    Json claims { { "aud", clientId } };
    // The nonce claim is added only when the authorization request carried one.
    if (!code.nonce.empty()) {
        claims["nonce"] = code.nonce;
    }
    // Token answers must not be cached by the client or any intermediary.
    response.set_header("Cache-Control", "no-store");
    response.set_content(Json { { "access_token", context.tokens.issue(TokenKind::OidcAccess, *user, lifetime) },
                             { "token_type", "Bearer" }, { "expires_in", lifetime },
                             { "id_token", context.tokens.issue(TokenKind::OidcId, *user, lifetime, claims) },
                             { "scope", "openid profile email" } }
                             .dump(),
        "application/json");
}

// The same static page answers both GET and POST at the redirect address.
void landingPage(const httplib::Request&, httplib::Response& response)
{
    response.set_content("<!DOCTYPE html>\n<html><body><p>Signed in. You can close this window.</p></body></html>\n",
        "text/html; charset=utf-8");
}

} // namespace

void registerOpenIdRoutes(HttpRouter& router, CloudContext& context)
{
    // The sessions object is shared by pointer between the two POST handlers, so codes issued by
    // /oidc/authorize are visible to /oidc/token, and it lives as long as those handlers do.
    auto sessions = std::make_shared<OpenIdSessions>();
    router.get("/oidc/\\.well-known/openid-configuration",
        [&context](const auto& rq, auto& rs) { discovery(context, rq, rs); });
    router.get("/oidc/authorize", [&context](const auto& rq, auto& rs) { authorizeForm(context, rq, rs); });
    router.post("/oidc/authorize",
        [&context, sessions](const auto& rq, auto& rs) { authorizeSubmit(context, *sessions, rq, rs); });
    router.post("/oidc/token", [&context, sessions](const auto& rq, auto& rs) { token(context, *sessions, rq, rs); });
    router.get("/__/auth/handler", landingPage);
    router.post("/__/auth/handler", landingPage);
}

} // namespace localcloud
