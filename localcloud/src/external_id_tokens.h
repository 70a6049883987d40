#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace localcloud {

// ID tokens of the identity providers that the seed's "externalIssuers" trust (each {"issuer",
// "clientIds"}): an RS256 signature under a key of the issuer's published key set, an audience among
// the client ids and an expiry still ahead. The claims, or none.
std::optional<nlohmann::ordered_json> verifyExternalIdToken(
    const nlohmann::ordered_json& seed, const std::string& token);

// Whether the access token belongs to the same subject at that issuer's userinfo endpoint.
bool externalAccessTokenMatches(const std::string& issuer, const std::string& accessToken, const std::string& subject);

} // namespace localcloud
