/*
 * Helpers that the route groups share on top of the state and the token service: lifetimes set in
 * the seed, the user behind an identity token, the admin client token check and the signatures of
 * signed addresses.
 */
#include "cloud_context.h"

namespace localcloud {

// Reads seed.lifetimes[name]; e.g. with {"sts": 900}, lifetime("sts", 3600) gives 900, while a
// missing entry or the text "900" gives 3600.
long CloudContext::lifetime(const char* name, long fallback) const
{
    const Json& lifetimes = state.seed().value("lifetimes", Json::object());
    const auto it = lifetimes.find(name);
    return it != lifetimes.end() && it->is_number_integer() ? it->get<long>() : fallback;
}

const Json* CloudContext::userForIdentityToken(const std::string& token) const
{
    if (token.empty()) {
        return nullptr;
    }
    // A PlatformId token is tried first, then the AuthingUser kind.
    std::optional<Json> claims = tokens.verify(TokenKind::PlatformId, token);
    if (!claims) {
        claims = tokens.verify(TokenKind::AuthingUser, token);
    }
    return claims ? state.userById(TokenService::subject(*claims)) : nullptr;
}

const Json& CloudContext::requireUser(const std::string& token) const
{
    const Json* user = userForIdentityToken(token);
    if (!user) {
        throw HttpError(401, input::restError("invalid or expired user token").dump());
    }
    return *user;
}

bool CloudContext::adminClientTokenMatches(const Json& body) const
{
    const auto it = body.find("token");
    return it != body.end() && it->is_string()
        && crypto::constantTimeEquals(it->get<std::string>(), state.seed()["adminClientToken"].get<std::string>());
}

std::string CloudContext::signUrlPath(const std::string& path, const std::string& expires) const
{
    return crypto::base64UrlEncode(tokens.mac(path + "\n" + expires));
}

} // namespace localcloud
