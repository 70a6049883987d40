/*
 * Checks ID tokens from outside identity providers that the seed trusts, and checks their access
 * tokens against the provider's userinfo endpoint. verifyExternalIdToken splits the token, decodes
 * its header and claims, and finds the issuer's entry in the seed. It then checks the expiry and
 * the audience. Next it fetches the issuer's discovery document, then the key set named by its
 * jwks_uri, and tries each matching RSA key through verifyRs256. Every call fetches these
 * documents again through blocking getJson requests, since nothing is cached, so a slow provider
 * delays the caller by up to the client timeouts.
 */
#include "external_id_tokens.h"

#include "crypto.h"

#include <httplib.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace localcloud {

namespace {

using Json = nlohmann::ordered_json;

// "http://host:port/path" -> client for "http://host:port" and the path.
std::optional<Json> getJson(const std::string& url, const std::string& bearer = {})
{
    // Without "://" there is no host to split off, so the URL is refused before any connection is
    // made.
    const std::size_t scheme = url.find("://");
    if (scheme == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t path = url.find('/', scheme + 3);
    httplib::Client client(url.substr(0, path));
    // Both timeouts are in seconds, so one fetch cannot hold its caller much past them.
    client.set_connection_timeout(5);
    client.set_read_timeout(5);
    httplib::Headers headers;
    if (!bearer.empty()) {
        headers.emplace("Authorization", "Bearer " + bearer);
    }
    const auto result = client.Get(path == std::string::npos ? "/" : url.substr(path), headers);
    // Any status other than 200 counts as failure, including redirects, because the client does
    // not follow them.
    if (!result || result->status != 200) {
        return std::nullopt;
    }
    // Parsing without exceptions turns a malformed body into a discarded value, which is not an
    // object, so it yields nullopt instead of throwing.
    Json body = Json::parse(result->body, nullptr, false);
    return body.is_object() ? std::optional<Json>(body) : std::nullopt;
}

std::optional<Json> discovery(const std::string& issuer)
{
    return getJson(issuer + "/.well-known/openid-configuration");
}

// Builds an RSA public key from the JWK's base64url modulus "n" and exponent "e", taken as
// big-endian bytes, and checks a SHA-256 signature over signedPart with OpenSSL's default RSA
// padding for this call, PKCS#1 v1.5.
bool verifyRs256(const Json& jwk, const std::string& signedPart, const std::string& signature)
{
    std::string n;
    std::string e;
    if (!jwk.value("n", std::string()).size() || !crypto::base64UrlDecode(jwk.value("n", std::string()), n)
        || !crypto::base64UrlDecode(jwk.value("e", std::string()), e)) {
        return false;
    }
    // Each OpenSSL object is held with its matching free function, so every early return below
    // releases what was made so far.
    std::unique_ptr<BIGNUM, decltype(&BN_free)> modulus(
        BN_bin2bn(reinterpret_cast<const unsigned char*>(n.data()), int(n.size()), nullptr), BN_free);
    std::unique_ptr<BIGNUM, decltype(&BN_free)> exponent(
        BN_bin2bn(reinterpret_cast<const unsigned char*>(e.data()), int(e.size()), nullptr), BN_free);
    std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> builder(OSSL_PARAM_BLD_new(), OSSL_PARAM_BLD_free);
    if (!modulus || !exponent || !builder
        || !OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_N, modulus.get())
        || !OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_E, exponent.get())) {
        return false;
    }
    std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> params(
        OSSL_PARAM_BLD_to_param(builder.get()), OSSL_PARAM_free);
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> keyContext(
        EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr), EVP_PKEY_CTX_free);
    EVP_PKEY* rawKey = nullptr;
    if (!params || !keyContext || EVP_PKEY_fromdata_init(keyContext.get()) != 1
        || EVP_PKEY_fromdata(keyContext.get(), &rawKey, EVP_PKEY_PUBLIC_KEY, params.get()) != 1) {
        return false;
    }
    // Ownership of the key passes to the smart pointer only once EVP_PKEY_fromdata has succeeded.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(rawKey, EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> digest(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // EVP_DigestVerify returns 1 only for a matching signature; 0, a mismatch, and negative
    // values, errors, both give false.
    return digest && EVP_DigestVerifyInit(digest.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1
        && EVP_DigestVerify(digest.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
               reinterpret_cast<const unsigned char*>(signedPart.data()), signedPart.size())
        == 1;
}

} // namespace

std::optional<Json> verifyExternalIdToken(const Json& seed, const std::string& token)
{
    const std::size_t first = token.find('.');
    // The second dot is searched for only after a first one is found. "a.b.c" gives first = 1 and
    // second = 3.
    const std::size_t second = first == std::string::npos ? first : token.find('.', first + 1);
    // A seed that trusts no issuers refuses every token before anything is decoded.
    if (second == std::string::npos || !seed.contains("externalIssuers")) {
        return std::nullopt;
    }
    std::string headerText;
    std::string payloadText;
    std::string signature;
    if (!crypto::base64UrlDecode(token.substr(0, first), headerText)
        || !crypto::base64UrlDecode(token.substr(first + 1, second - first - 1), payloadText)
        || !crypto::base64UrlDecode(token.substr(second + 1), signature)) {
        return std::nullopt;
    }
    const Json header = Json::parse(headerText, nullptr, false);
    const Json claims = Json::parse(payloadText, nullptr, false);
    // Only RS256 is accepted, so a header naming any other algorithm is refused before any key is
    // fetched.
    if (!header.is_object() || !claims.is_object() || header.value("alg", std::string()) != "RS256") {
        return std::nullopt;
    }
    const std::string issuer = claims.value("iss", std::string());
    const Json* trusted = nullptr;
    // If several entries name the same issuer, the last one wins.
    for (const auto& entry : seed["externalIssuers"]) {
        if (entry.value("issuer", std::string()) == issuer) {
            trusted = &entry;
        }
    }
    if (!trusted) {
        return std::nullopt;
    }
    const auto now
        = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The expiry must be a number, and a token is still valid in the second it expires. With exp =
    // 1000 it passes at now = 1000 and fails at now = 1001.
    if (!claims.contains("exp") || !claims["exp"].is_number() || claims["exp"].get<std::int64_t>() < now) {
        return std::nullopt;
    }
    bool audienceOk = false;
    // "aud" may be a single value or an array. It matches when it equals a client id or when the
    // array contains one.
    const Json audience = claims.value("aud", Json());
    for (const auto& client : (*trusted)["clientIds"]) {
        audienceOk = audienceOk || audience == client
            || (audience.is_array() && std::find(audience.begin(), audience.end(), client) != audience.end());
    }
    // The discovery document is fetched even when the audience has already failed; the jwks_uri is
    // fetched only if discovery succeeded.
    const auto document = discovery(issuer);
    const auto keys = document ? getJson(document->value("jwks_uri", std::string())) : std::nullopt;
    if (!audienceOk || !keys) {
        return std::nullopt;
    }
    // The signature covers the header and payload segments exactly as sent, joined by their dot,
    // not a re-encoding of the parsed JSON.
    const std::string signedPart = token.substr(0, second);
    // Only RSA keys whose "kid" equals the header's are tried. The first one that verifies returns
    // the claims.
    for (const auto& jwk : (*keys)["keys"]) {
        if (jwk.value("kty", std::string()) == "RSA"
            && jwk.value("kid", std::string()) == header.value("kid", std::string())
            && verifyRs256(jwk, signedPart, signature)) {
            return claims;
        }
    }
    return std::nullopt;
}

bool externalAccessTokenMatches(const std::string& issuer, const std::string& accessToken, const std::string& subject)
{
    const auto document = discovery(issuer);
    // The access token goes as a bearer token to the userinfo endpoint named in discovery. The
    // result is true only when that reply's "sub" equals the subject.
    const auto info
        = document ? getJson(document->value("userinfo_endpoint", std::string()), accessToken) : std::nullopt;
    return info && info->value("sub", std::string()) == subject;
}

} // namespace localcloud
