// Object storage compatible with OSS for the China region: a PUT of one object, path-style
// ("/oss/<bucket>/<key>"), signed with the V1 signature under temporary credentials from the admin
// host's STS call. Refusals are OSS-style XML errors.

#include "cloud_context.h"
#include "login_form.h"

#include <algorithm>
#include <ctime>

namespace localcloud {

namespace {

// Accepts a single-object PUT at /oss/<bucket>/<key> and stores the body in the shared object
// store once it passes a chain of checks: the seeded bucket name, an "OSS <id>:<signature>"
// Authorization header, a live temporary credential for that id with a matching security token, a
// Date within 15 minutes of now, an HMAC-SHA1 signature over the canonical string, a key inside
// the credential's organisation folder, and a matching Content-MD5 when one is sent. Each refusal
// is thrown by ossFail as an XML error document, and the first check that fails decides the
// answer. A success returns 200 with an upper-case hex MD5 ETag.
constexpr long kMaxClockSkewSeconds = 15 * 60;

[[noreturn]] void ossFail(
    int status, const std::string& code, const std::string& message, const std::string& extra = std::string())
{
    // The message is escaped, but extra is appended verbatim, so callers escape any request text
    // they put into it. Each error gets a fresh random RequestId.
    const std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error>\n  <Code>" + code
        + "</Code>\n  <Message>" + htmlEscape(message) + "</Message>\n  <RequestId>" + crypto::randomHex(12)
        + "</RequestId>\n  <HostId>127.0.0.1</HostId>\n" + extra + "</Error>\n";
    throw HttpError(status, body, "application/xml");
}

// Seconds since the epoch of an RFC 1123 date ("Sun, 06 Nov 1994 08:49:37 GMT"), or -1.
std::int64_t parseHttpDate(const std::string& text)
{
    std::tm tm {};
    // strptime must consume the whole string; trailing text leaves end pointing at something other
    // than the terminator, and the date is refused. timegm reads the fields as UTC, so the host's
    // time zone does not shift the result.
    const char* end = strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &tm);
    if (!end || *end != '\0') {
        return -1;
    }
    return static_cast<std::int64_t>(timegm(&tm));
}

std::string canonicalOssHeaders(const httplib::Request& request)
{
    std::vector<std::pair<std::string, std::string>> headers;
    // Only x-oss- headers take part, with lower-cased names and trimmed values. Sorting the pairs
    // orders them by name, then by value. Each pair adds "name:value\n", e.g.
    // "X-OSS-Security-Token:  abc " gives "x-oss-security-token:abc\n".
    for (const auto& [name, value] : request.headers) {
        const std::string lower = toLower(name);
        if (lower.rfind("x-oss-", 0) == 0) {
            headers.emplace_back(lower, httplib::detail::trim_copy(value));
        }
    }
    std::sort(headers.begin(), headers.end());
    std::string out;
    for (const auto& [name, value] : headers) {
        out += name + ":" + value + "\n";
    }
    return out;
}

void putObject(CloudContext& context, const httplib::Request& request, httplib::Response& response)
{
    const std::string bucket = request.matches[1];
    const std::string key = request.matches[2];
    const Json& oss = context.state.seed()["oss"];
    if (bucket != oss["bucketName"].get<std::string>()) {
        ossFail(404, "NoSuchBucket", "The specified bucket does not exist.",
            "  <BucketName>" + htmlEscape(bucket) + "</BucketName>\n");
    }
    const std::string authorization = request.get_header_value("Authorization");
    // The last colon separates the id from the signature. With "OSS AK:sig", colon is 6, so
    // accessKeyId is substr(4, 2) = "AK" and signature is "sig".
    const std::size_t colon = authorization.rfind(':');
    if (authorization.rfind("OSS ", 0) != 0 || colon == std::string::npos || colon < 4) {
        ossFail(403, "AccessDenied", "You have no right to access this object because of bucket acl.");
    }
    const std::string accessKeyId = authorization.substr(4, colon - 4);
    const std::string signature = authorization.substr(colon + 1);
    const StsCredential* credential = context.state.sts(accessKeyId);
    if (!credential) {
        ossFail(403, "InvalidAccessKeyId", "The OSS Access Key Id you provided does not exist in our records.",
            "  <OSSAccessKeyId>" + htmlEscape(accessKeyId) + "</OSSAccessKeyId>\n");
    }
    // A credential whose expiry equals the current second is already refused.
    if (credential->expiresAt <= epochSeconds()) {
        ossFail(403, "SecurityTokenExpired", "The security token you provided has expired.");
    }
    // The token header must equal the one issued with this credential, so the access key id alone
    // is not enough.
    if (!crypto::constantTimeEquals(request.get_header_value("x-oss-security-token"), credential->securityToken)) {
        ossFail(403, "InvalidAccessKeyId", "The security token you provided is invalid.");
    }
    const std::string date = request.get_header_value("Date");
    const std::int64_t sent = parseHttpDate(date);
    if (sent < 0) {
        ossFail(403, "AccessDenied", "OSS authentication requires a valid Date.");
    }
    // The skew is checked in both directions: a Date 16 minutes ahead is refused just as one 16
    // minutes behind is.
    if (std::abs(sent - epochSeconds()) > kMaxClockSkewSeconds) {
        ossFail(
            403, "RequestTimeTooSkewed", "The difference between the request time and the current time is too large.");
    }
    const std::string contentMd5 = request.get_header_value("Content-MD5");
    // The lines are the method, Content-MD5, Content-Type and Date, each followed by a newline,
    // then the canonical x-oss- headers and the resource "/bucket/key". An absent header still
    // keeps its newline.
    const std::string stringToSign = request.method + "\n" + contentMd5 + "\n"
        + request.get_header_value("Content-Type") + "\n" + date + "\n" + canonicalOssHeaders(request) + "/" + bucket
        + "/" + key;
    const std::string expected = crypto::base64Encode(crypto::hmacSha1(credential->accessKeySecret, stringToSign));
    if (!crypto::constantTimeEquals(signature, expected)) {
        // On a mismatch, the string the server signed is sent back so the client can compare it
        // with its own.
        ossFail(403, "SignatureDoesNotMatch",
            "The request signature we calculated does not match the signature you provided.",
            "  <StringToSign>" + htmlEscape(stringToSign) + "</StringToSign>\n  <OSSAccessKeyId>"
                + htmlEscape(accessKeyId) + "</OSSAccessKeyId>\n");
    }
    // The temporary credentials are scoped to the organisation's folder.
    if (key.rfind(credential->organization + "/", 0) != 0) {
        ossFail(403, "AccessDenied", "The temporary credentials do not allow writing this object.");
    }
    // The digest is checked only when Content-MD5 was sent. It is part of the signed string, so it
    // cannot be changed without re-signing.
    if (!contentMd5.empty() && contentMd5 != crypto::base64Encode(crypto::md5(request.body))) {
        ossFail(400, "InvalidDigest", "The Content-MD5 you specified was invalid.");
    }
    const StoredObject& object
        = context.state.putObject(bucket, key, request.get_header_value("Content-Type"), request.body);
    std::string md5Hex;
    std::string md5;
    // The ETag is built from the MD5 the store recorded, decoded from base64 to hex and
    // upper-cased, e.g. bytes 0xab 0x01 become "AB01".
    crypto::base64Decode(object.md5Base64, md5);
    md5Hex = crypto::toHex(md5);
    std::transform(md5Hex.begin(), md5Hex.end(), md5Hex.begin(), [](unsigned char c) { return std::toupper(c); });
    response.set_header("ETag", "\"" + md5Hex + "\"");
    response.set_header("x-oss-request-id", crypto::randomHex(12));
    response.set_header("Content-MD5", object.md5Base64);
    response.status = 200;
}

} // namespace

void registerObjectStorageRoutes(HttpRouter& router, CloudContext& context)
{
    // The bucket is the first path segment, and the key is everything after it, including further
    // slashes.
    router.put("/oss/([^/]+)/(.+)", [&context](const auto& rq, auto& rs) { putObject(context, rq, rs); });
}

} // namespace localcloud
