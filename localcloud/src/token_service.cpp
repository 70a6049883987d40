/*
 * Issues and checks HS256 JSON Web Tokens signed with a key kept in the data folder. Each token
 * kind gets its own issuer and audience, read from the seed and the base URL. verify recomputes
 * the signature before decoding anything, then checks algorithm, expiry, issuer, subject, audience
 * and revocation. Revoked token ids are held only in memory until reset, while the key survives
 * restarts.
 */
#include "token_service.h"

#include "crypto.h"

#include "request_input.h"

#include <chrono>
#include <fstream>
#include <sstream>

namespace localcloud {

namespace fs = std::filesystem;

namespace {

std::int64_t nowSeconds()
{
    // Whole seconds since the system clock's epoch, the unit used by "iat" and "exp".
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string loadOrCreateKey(const fs::path& dataDir)
{
    const fs::path path = dataDir / "token.key";
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // An existing key is used only if the file holds exactly 64 bytes. A missing file or one
        // of any other length is replaced by a new key.
        if (bytes.str().size() == 64) {
            return bytes.str();
        }
    }
    const std::string key = crypto::randomHex(32);
    // The new key is written beside the target, narrowed to owner read and write, and only then
    // renamed into place.
    const fs::path temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << key;
    }
    fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write);
    fs::rename(temp, path);
    return key;
}

} // namespace

TokenService::TokenService(const fs::path& dataDir, Json seed)
    : m_key(loadOrCreateKey(dataDir))
    , m_seed(std::move(seed))
{
}

std::string TokenService::issuer(TokenKind kind) const
{
    // The seed must hold cloudPlatform.projectId. The PlatformId and Refresh kinds share this
    // issuer, so verify tells them apart by audience.
    const std::string project = m_seed["cloudPlatform"]["projectId"].get<std::string>();
    switch (kind) {
    case TokenKind::PlatformId:
        return "https://securetoken.google.com/" + project;
    case TokenKind::Custom:
        return "localcloud@" + project + ".iam.gserviceaccount.com";
    case TokenKind::AuthingUser:
        return m_baseUrl + "/authing/oidc";
    case TokenKind::OidcId:
    case TokenKind::OidcAccess:
        return m_baseUrl + "/oidc";
    case TokenKind::Refresh:
        return "https://securetoken.google.com/" + project;
    }
    return {};
}

std::string TokenService::audience(TokenKind kind) const
{
    switch (kind) {
    case TokenKind::PlatformId:
        return m_seed["cloudPlatform"]["projectId"].get<std::string>();
    case TokenKind::Custom:
        return "https://identitytoolkit.googleapis.com/google.identity.identitytoolkit.v1.IdentityToolkit";
    case TokenKind::AuthingUser:
        return m_seed["authing"]["appId"].get<std::string>();
    case TokenKind::OidcId:
        return "oidc-client"; // replaced by the client id in the claims
    case TokenKind::OidcAccess:
        return m_baseUrl + "/oidc/userinfo";
    case TokenKind::Refresh:
        return "https://securetoken.googleapis.com/v1/token";
    }
    return {};
}

std::string TokenService::issue(TokenKind kind, const Json& user, long lifetimeSeconds, const Json& extraClaims)
{
    const std::int64_t now = nowSeconds();
    const std::string userId = user["id"].get<std::string>();
    Json claims;
    claims["iss"] = issuer(kind);
    claims["aud"] = audience(kind);
    claims["sub"] = userId;
    claims["iat"] = now;
    // For example, issueRefreshToken's 30 days is 2,592,000 seconds added to the current time.
    claims["exp"] = now + lifetimeSeconds;
    // The token id that revoke records and verify looks up.
    claims["jti"] = crypto::randomHex(12);
    switch (kind) {
    case TokenKind::PlatformId:
        claims["auth_time"] = now;
        claims["user_id"] = userId;
        claims["email"] = user["email"];
        claims["email_verified"] = true;
        claims["firebase"] = Json { { "identities", Json { { "email", Json::array({ user["email"] }) } } },
            { "sign_in_provider", "password" } };
        break;
    case TokenKind::Custom:
        claims["uid"] = userId;
        break;
    case TokenKind::AuthingUser:
        claims["data"] = Json { { "type", "user" }, { "userPoolId", m_seed["authing"]["userPoolId"] },
            { "appId", m_seed["authing"]["appId"] }, { "id", userId }, { "email", user["email"] } };
        break;
    case TokenKind::OidcId:
        claims["email"] = user["email"];
        claims["email_verified"] = true;
        claims["name"] = user["displayName"];
        claims["token_use"] = "id";
        break;
    case TokenKind::OidcAccess:
        claims["scope"] = "openid profile email";
        claims["token_use"] = "access";
        break;
    case TokenKind::Refresh:
        claims["token_use"] = "refresh";
        break;
    }
    // Extra claims are applied last, so they override anything set above, including "aud", "exp"
    // and "sub".
    for (const auto& [name, value] : extraClaims.items()) {
        claims[name] = value;
    }
    const std::string header = crypto::base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
    const std::string payload = crypto::base64UrlEncode(claims.dump());
    // The signature covers the encoded header and payload joined by a dot, and verify recomputes
    // it in exactly this form.
    const std::string signature = crypto::base64UrlEncode(crypto::hmacSha256(m_key, header + "." + payload));
    return header + "." + payload + "." + signature;
}

std::optional<Json> TokenService::verify(TokenKind kind, const std::string& token) const
{
    const std::size_t first = token.find('.');
    // Only exactly three dot-separated parts are accepted. "a.b.c" gives first=1 and second=3,
    // "a.b" has no second dot, and "a.b.c.d" has a third, so both of those are refused.
    const std::size_t second = first == std::string::npos ? first : token.find('.', first + 1);
    if (second == std::string::npos || token.find('.', second + 1) != std::string::npos) {
        return std::nullopt;
    }
    const std::string signedPart = token.substr(0, second);
    const std::string expected = crypto::base64UrlEncode(crypto::hmacSha256(m_key, signedPart));
    // The signature is compared in constant time, before any part is decoded or parsed.
    if (!crypto::constantTimeEquals(expected, token.substr(second + 1))) {
        return std::nullopt;
    }
    std::string headerText;
    std::string payloadText;
    if (!crypto::base64UrlDecode(token.substr(0, first), headerText)
        || !crypto::base64UrlDecode(token.substr(first + 1, second - first - 1), payloadText)) {
        return std::nullopt;
    }
    const Json header = input::parse(headerText);
    Json claims = input::parse(payloadText);
    if (!header.is_object() || header.value("alg", std::string()) != "HS256" || !claims.is_object()) {
        return std::nullopt;
    }
    // The expiry must be an integer strictly later than now. A token whose "exp" equals the
    // current second is already refused.
    if (!claims.contains("exp") || !claims["exp"].is_number_integer()
        || claims["exp"].get<std::int64_t>() <= nowSeconds()) {
        return std::nullopt;
    }
    if (claims.value("iss", std::string()) != issuer(kind) || !claims.contains("sub") || !claims["sub"].is_string()) {
        return std::nullopt;
    }
    // An OpenID ID token's audience is the client it was made for; its use claim tells it apart.
    if (kind == TokenKind::OidcId ? claims.value("token_use", std::string()) != "id"
                                  : claims.value("aud", std::string()) != audience(kind)) {
        return std::nullopt;
    }
    // A token with no "jti" is looked up as empty text.
    if (m_revoked.count(claims.value("jti", std::string()))) {
        return std::nullopt;
    }
    return claims;
}

void TokenService::revoke(const Json& claims)
{
    m_revoked.insert(claims.value("jti", std::string()));
}

std::string TokenService::subject(const Json& claims)
{
    return claims["sub"].get<std::string>();
}

std::string TokenService::issueRefreshToken(const Json& user)
{
    constexpr long kThirtyDays = 30L * 24 * 3600;
    return issue(TokenKind::Refresh, user, kThirtyDays);
}

std::optional<std::string> TokenService::refreshTokenUser(const std::string& refreshToken) const
{
    const auto claims = verify(TokenKind::Refresh, refreshToken);
    if (!claims) {
        return std::nullopt;
    }
    return subject(*claims);
}

std::string TokenService::mac(const std::string& data) const
{
    // The same key that signs tokens, returned without the base64url encoding that tokens apply.
    return crypto::hmacSha256(m_key, data);
}

void TokenService::reset()
{
    // Only the revocation list is cleared. The key stays, so revoked tokens that have not expired
    // verify again.
    m_revoked.clear();
}

} // namespace localcloud
