#pragma once

#include "request_input.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace localcloud {

// The kinds of signed tokens localcloud issues; each has its own issuer and audience, so one kind is
// never accepted where another is expected.
enum class TokenKind {
    PlatformId, // the cloud platform's ID token (Global sign-in)
    Custom, // a custom token for the cloud platform, made by the admin host's OAuth validation
    AuthingUser, // an Authing user token (China sign-in)
    OidcId, // the ID token of the OpenID Connect provider
    OidcAccess, // its access token
    Refresh, // the cloud platform's refresh token (clients treat it as opaque)
};

// Issues and checks HS256 JSON Web Tokens. The key is kept in the data folder, so tokens stay valid
// across a restart with the same folder.
class TokenService {
public:
    TokenService(const std::filesystem::path& dataDir, Json seed);

    void setBaseUrl(const std::string& baseUrl) { m_baseUrl = baseUrl; }

    std::string issue(TokenKind kind, const Json& user, long lifetimeSeconds, const Json& extraClaims = Json::object());
    // The token's claims when it is well-formed, signed by us, of this kind, unexpired and not revoked.
    std::optional<Json> verify(TokenKind kind, const std::string& token) const;
    void revoke(const Json& claims);

    // The user id a verified token speaks for.
    static std::string subject(const Json& claims);

    // Refresh tokens of the cloud platform. They are signed rather than remembered, so a restart with
    // the same data folder keeps the application's session.
    std::string issueRefreshToken(const Json& user);
    std::optional<std::string> refreshTokenUser(const std::string& refreshToken) const;

    void reset();

    // A keyed digest under the server's key, for signed addresses.
    std::string mac(const std::string& data) const;

private:
    std::string issuer(TokenKind kind) const;
    std::string audience(TokenKind kind) const;

    std::string m_key;
    Json m_seed;
    std::string m_baseUrl;
    std::set<std::string> m_revoked;
};

} // namespace localcloud
