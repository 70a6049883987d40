#pragma once

#include "cloud_state.h"
#include "crypto.h"
#include "http_router.h"
#include "token_service.h"

#include <string>

namespace localcloud {

// What the route groups share.
struct CloudContext {
    CloudState& state;
    TokenService& tokens;
    crypto::RsaKey& rsa;

    long lifetime(const char* name, long fallback) const;
    // The seeded user that a maker's-service identity token (either region's) speaks for, or null when
    // the token is missing, forged, expired, revoked or names no user.
    const Json* userForIdentityToken(const std::string& token) const;
    // The same, or a 401 answer of the maker's service.
    const Json& requireUser(const std::string& token) const;
    bool adminClientTokenMatches(const Json& body) const;
    // Signature of a signed address: the path and its expiry, under the server's key.
    std::string signUrlPath(const std::string& path, const std::string& expires) const;
};

// Route groups, one per emulated service.
void registerMakerAdminRoutes(HttpRouter& router, CloudContext& context);
void registerMakerApiRoutes(HttpRouter& router, CloudContext& context);
void registerMakerPublicRoutes(HttpRouter& router, CloudContext& context);
void registerIdentityToolkitRoutes(HttpRouter& router, CloudContext& context);
void registerPlatformStorageRoutes(HttpRouter& router, CloudContext& context);
void registerAuthingRoutes(HttpRouter& router, CloudContext& context);
void registerObjectStorageRoutes(HttpRouter& router, CloudContext& context);
void registerOpenIdRoutes(HttpRouter& router, CloudContext& context);

} // namespace localcloud
