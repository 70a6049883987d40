// localcloud's storage emulations and the workflow creation that depends on them: who may write
// where, the OSS V1 signature under STS credentials, and that what was uploaded is what is stored.

#include "tests/localcloud/localcloud_client.h"

#include <QFile>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <ctime>

using vandrel::test_support::LocalcloudProcess;
using Json = nlohmann::ordered_json;

namespace {

// Returns the raw HMAC-SHA1 digest of data under key as a byte string, ready for base64; its
// length comes from HMAC, so there is no padding.
std::string hmacSha1(const std::string& key, const std::string& data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
        data.size(), out, &length);
    return std::string(reinterpret_cast<char*>(out), length);
}

// Formats a time as an HTTP Date header value in UTC through gmtime_r; e.g. 0 becomes "Thu, 01 Jan
// 1970 00:00:00 GMT".
std::string httpDate(std::time_t when)
{
    std::tm tm {};
    gmtime_r(&when, &tm);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return buffer;
}

std::string videoBytes()
{
    std::string bytes;
    // 7919 is odd, so i*7919 mod 256 takes all 256 values in any 256 consecutive steps; 70000
    // bytes is more than 65536.
    for (int i = 0; i < 70000; ++i) {
        bytes.push_back(static_cast<char>((i * 7919) % 256)); // every byte value, including NUL
    }
    return bytes;
}

class StorageChecksTest : public ::testing::Test {
protected:
    // Asks the STS endpoint for upload credentials for the given role in org-localcloud, proving
    // identity with a freshly issued authing token; any non-200 answer becomes a null Json, which
    // tests check with is_null.
    Json stsFor(const QString& email, const std::string& role)
    {
        const auto reply = m_client.postJson("/admin/secret/ali/sts/token",
            { { "token", "LocalCloudToken20ch0" },
                { "data",
                    { { "organization", "org-localcloud" }, { "role", role },
                        { "idToken", m_cloud.issueToken(email, "authing").toStdString() } } } });
        return reply.status == 200 ? reply.json() : Json();
    }

    // One OSS PUT; an empty credential field means use the value from the STS reply, so each test
    // case overrides only the part it wants wrong. date is taken when the object is built.
    struct OssPut {
        std::string key = "org-localcloud/videos/clip.mp4";
        std::string date = httpDate(std::time(nullptr));
        std::string secret;
        std::string securityToken;
        std::string accessKeyId;
        std::string signedKey; // the key in the string to sign, when it differs
    };

    LocalcloudReply put(const Json& sts, OssPut put, const std::string& body)
    {
        // sts must hold sts.Credentials with AccessKeyId, AccessKeySecret and SecurityToken, and
        // ossBucketName.
        const Json& credentials = sts["sts"]["Credentials"];
        const std::string id
            = put.accessKeyId.empty() ? credentials["AccessKeyId"].get<std::string>() : put.accessKeyId;
        const std::string secret = put.secret.empty() ? credentials["AccessKeySecret"].get<std::string>() : put.secret;
        const std::string token
            = put.securityToken.empty() ? credentials["SecurityToken"].get<std::string>() : put.securityToken;
        const std::string bucket = sts["ossBucketName"];
        const std::string signedKey = put.signedKey.empty() ? put.key : put.signedKey;
        // OSS V1 string to sign: verb, empty Content-MD5, Content-Type, Date, the x-oss- header,
        // then /bucket/key; e.g. bucket b and key k end in "\n/b/k". The video/mp4 here must match
        // the content type passed to send or the signature won't match.
        const std::string toSign
            = "PUT\n\nvideo/mp4\n" + put.date + "\nx-oss-security-token:" + token + "\n/" + bucket + "/" + signedKey;
        // The key goes unencoded into the path; Authorization is "OSS id:" plus base64 of the HMAC
        // over toSign.
        return m_client.send("PUT", "/oss/" + bucket + "/" + put.key, body,
            { { "Date", put.date }, { "x-oss-security-token", token },
                { "Authorization", "OSS " + id + ":" + base64(hmacSha1(secret, toSign)) } },
            "video/mp4");
    }

    LocalcloudProcess m_cloud;
    LocalcloudClient m_client { m_cloud };
};

TEST_F(StorageChecksTest, OssPutVerifiesSignatureAndTemporaryCredentials)
{
    const Json sts = stsFor(m_cloud.editor().email, "editor");
    ASSERT_TRUE(sts.is_object());
    // The STS reply must point uploads at the cloud's own /oss route.
    EXPECT_EQ(sts["endpoint"], m_cloud.baseUrl().toStdString() + "/oss");
    const std::string bytes = videoBytes();

    // Builds a default OssPut and applies one change; a function pointer is enough because the
    // case lambdas capture nothing.
    const auto with = [](void (*change)(OssPut&)) {
        OssPut put;
        change(put);
        return put;
    };
    struct Case {
        const char* name;
        OssPut put;
        int status;
        const char* code;
    };
    // Each failing case changes a single field of an otherwise valid request, so the expected
    // <Code> in the XML error body names exactly which check refused it.
    const std::vector<Case> cases = {
        { "wrong secret", with([](OssPut& p) { p.secret = "not-the-secret"; }), 403, "SignatureDoesNotMatch" },
        { "signature over another key", with([](OssPut& p) { p.signedKey = "org-localcloud/videos/other.mp4"; }), 403,
            "SignatureDoesNotMatch" },
        { "foreign security token", with([](OssPut& p) { p.securityToken = "forged"; }), 403, "InvalidAccessKeyId" },
        { "unknown access key", with([](OssPut& p) { p.accessKeyId = "STS.unknown"; }), 403, "InvalidAccessKeyId" },
        { "date an hour old", with([](OssPut& p) { p.date = httpDate(std::time(nullptr) - 3600); }), 403,
            "RequestTimeTooSkewed" },
        { "outside the organisation's folder", with([](OssPut& p) { p.key = "other-org/videos/clip.mp4"; }), 403,
            "AccessDenied" },
        { "valid", OssPut(), 200, nullptr },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto reply = put(sts, testCase.put, bytes);
        EXPECT_EQ(reply.status, testCase.status) << reply.body;
        if (testCase.code) {
            EXPECT_NE(reply.body.find(std::string("<Code>") + testCase.code + "</Code>"), std::string::npos)
                << reply.body;
        }
    }
    // The file recorded for the one stored object is read back and compared byte for byte, NUL
    // bytes included.
    const Json objects = m_cloud.state()["objects"];
    ASSERT_EQ(objects.size(), 1u) << "only the valid request stored anything";
    QFile stored(QString::fromStdString(objects[0]["file"].get<std::string>()));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll().toStdString(), bytes);
}

TEST_F(StorageChecksTest, StsCredentialsFollowTheCallersRoleAndExpire)
{
    // Null means the STS request was refused: a viewer gets nothing, and an editor may not ask for
    // a role that isn't theirs.
    EXPECT_TRUE(stsFor(m_cloud.viewer().email, "viewer").is_null()) << "a viewer gets no upload credentials";
    EXPECT_TRUE(stsFor(m_cloud.editor().email, "viewer").is_null()) << "the role must be the caller's";
    const auto wrongClient = m_client.postJson("/admin/secret/ali/sts/token",
        { { "token", "WrongClientToken0000" },
            { "data",
                { { "organization", "org-localcloud" }, { "role", "editor" },
                    { "idToken", m_cloud.issueToken(m_cloud.editor().email).toStdString() } } } });
    EXPECT_EQ(wrongClient.status, 401);

    // With a zero-second STS lifetime the credentials are still issued but already expired, so the
    // correctly signed put below must fail with SecurityTokenExpired rather than a signature
    // error.
    m_cloud.patchSeed({ { "lifetimes", { { "stsSeconds", 0 } } } });
    const Json expired = stsFor(m_cloud.editor().email, "editor");
    ASSERT_TRUE(expired.is_object());
    const auto reply = put(expired, OssPut(), "bytes");
    EXPECT_EQ(reply.status, 403);
    EXPECT_NE(reply.body.find("<Code>SecurityTokenExpired</Code>"), std::string::npos) << reply.body;
}

TEST_F(StorageChecksTest, PlatformUploadIsByteExactAndLimitedToTheCallersOrganisation)
{
    const std::string token = m_cloud.issueToken(m_cloud.editor().email).toStdString();
    const std::string bucket = m_cloud.seed()["cloudPlatform"]["storageBucket"];
    const std::string bytes = videoBytes();
    // Posts the video bytes to the platform storage route with the object name URL-encoded in the
    // name query parameter; an empty authorization sends no Authorization header at all.
    const auto upload = [&](const std::string& name, const std::string& authorization) {
        return m_client.send("POST", "/v0/b/" + bucket + "/o?name=" + httplib::detail::encode_query_param(name), bytes,
            authorization.empty() ? httplib::Headers {} : httplib::Headers { { "Authorization", authorization } },
            "video/mp4");
    };
    // 401 answers mean the token itself was not accepted; the 403 answers below mean it was
    // accepted but the folder or the viewer's role is not allowed.
    EXPECT_EQ(upload("org-localcloud/videos/a.mp4", "").status, 401);
    EXPECT_EQ(upload("org-localcloud/videos/a.mp4",
                  "Firebase " + m_cloud.issueToken(m_cloud.editor().email, "platform", -1).toStdString())
                  .status,
        401);
    EXPECT_EQ(upload("other-org/videos/a.mp4", "Firebase " + token).status, 403);
    EXPECT_EQ(
        upload("org-localcloud/videos/a.mp4", "Firebase " + m_cloud.issueToken(m_cloud.viewer().email).toStdString())
            .status,
        403);

    const auto stored = upload("org-localcloud/videos/a.mp4", "Firebase " + token);
    ASSERT_EQ(stored.status, 200) << stored.body;
    const Json metadata = stored.json();
    // size is compared as a decimal string, the form the metadata reply gives it in.
    EXPECT_EQ(metadata["size"], std::to_string(bytes.size()));
    // The object name appears with its slashes encoded as %2F; only the downloadTokens value is
    // accepted, any other token gives 403.
    const std::string path = "/v0/b/" + bucket + "/o/org-localcloud%2Fvideos%2Fa.mp4?alt=media&token=";
    const auto download = m_client.send("GET", path + metadata["downloadTokens"].get<std::string>());
    ASSERT_EQ(download.status, 200);
    EXPECT_EQ(download.body, bytes);
    EXPECT_EQ(m_client.send("GET", path + "wrong-token").status, 403);
}

TEST_F(StorageChecksTest, WorkflowIsCreatedOnlyForAnUploadedVideoOfTheCallersOrganisation)
{
    const std::string token = m_cloud.issueToken(m_cloud.editor().email).toStdString();
    const std::string bucket = m_cloud.seed()["cloudPlatform"]["storageBucket"];
    const auto uploaded = m_client.send("POST", "/v0/b/" + bucket + "/o?name=org-localcloud%2Fvideos%2Fw.mp4",
        videoBytes(), { { "Authorization", "Firebase " + token } }, "video/mp4");
    ASSERT_EQ(uploaded.status, 200);
    // The full download URL of the object just uploaded, token included, is what a valid workflow
    // references.
    const std::string video = m_cloud.baseUrl().toStdString() + "/v0/b/" + bucket
        + "/o/org-localcloud%2Fvideos%2Fw.mp4?alt=media&token=" + uploaded.json()["downloadTokens"].get<std::string>();
    const Json valid = { { "workflow",
        { { "video", video }, { "videoGsURL", "gs://" + bucket + "/org-localcloud/videos/w.mp4" },
            { "title", "Changing a filter" }, { "organization", "org-localcloud" }, { "languageCode", "en-us" },
            { "group", "ws-general" }, { "enableAIToolkit", true },
            { "uploadDevice",
                { { "hardware", "PC-1" }, { "source", "camera" }, { "os", "windows 10" },
                    { "version", "4.31.4" } } } } } };
    // Copies valid and sets one workflow field; a null value erases the field, except for
    // videoGsURL, where null is stored as an explicit JSON null.
    const auto changed = [&valid](const std::string& key, const Json& value) {
        Json body = valid;
        if (value.is_null() && key != "videoGsURL") {
            body["workflow"].erase(key);
        } else {
            body["workflow"][key] = value;
        }
        return body;
    };
    struct Case {
        const char* name;
        Json body;
        std::string token;
        int status;
    };
    // Three cases expect 200 (the two China uploads and valid), which is why three workflows are
    // stored; valid comes last, so its record is workflows[2].
    const std::vector<Case> cases = {
        { "viewer", valid, m_cloud.issueToken(m_cloud.viewer().email).toStdString(), 403 },
        { "no token", valid, "", 401 },
        { "another organisation", changed("organization", "other-org"), token, 403 },
        { "video never uploaded",
            changed(
                "video", m_cloud.baseUrl().toStdString() + "/v0/b/" + bucket + "/o/org-localcloud%2Fvideos%2Fnone.mp4"),
            token, 400 },
        { "storage address of another object", changed("videoGsURL", "gs://" + bucket + "/org-localcloud/videos/x.mp4"),
            token, 400 },
        { "unknown workspace", changed("group", "ws-unknown"), token, 400 },
        { "unknown language", changed("languageCode", "xx-yy"), token, 400 },
        { "flag as text", changed("enableAIToolkit", "true"), token, 400 },
        { "missing title", changed("title", nullptr), token, 400 },
        { "China upload without storage address", changed("videoGsURL", nullptr), token, 200 },
        { "China upload repeating the address", changed("videoGsURL", video), token, 200 },
        { "valid", valid, token, 200 },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto reply
            = m_client.postJson("/api/v1/workflows/initialize", testCase.body, { { "x-user-token", testCase.token } });
        EXPECT_EQ(reply.status, testCase.status) << reply.body;
    }
    const Json workflows = m_cloud.state()["workflows"];
    ASSERT_EQ(workflows.size(), 3u);
    // The stored request must equal the body exactly as it was sent.
    EXPECT_EQ(workflows[2]["request"], valid);
    const auto page = m_client.send("GET", "/web/");
    // The /web/ page is expected to link to the newest workflow's video page by its id.
    EXPECT_NE(page.body.find("/web/video/" + workflows[2]["id"].get<std::string>()), std::string::npos);
}

TEST_F(StorageChecksTest, BadInputGetsAClientErrorAndLeavesStateAlone)
{
    const std::string token = m_cloud.issueToken(m_cloud.editor().email).toStdString();
    struct Case {
        const char* path;
        std::string body;
    };
    // 2 MiB of opening braces is never valid JSON and would nest very deeply if parsed.
    const std::string huge(2 * 1024 * 1024, '{');
    // Each body is wrong for its route: not JSON, wrong types, missing fields or a non-object top
    // level; every route must answer with a 4xx, not a 5xx.
    const std::vector<Case> cases = {
        { "/admin/sso/check-idp", "{not json" },
        { "/admin/sso/check-idp", R"({"token":"LocalCloudToken20ch0","email":7})" },
        { "/admin/sso/check-idp", R"({"token":"LocalCloudToken20ch0"})" },
        { "/admin/login-activity", R"({"token":"LocalCloudToken20ch0","type":"usr/pwd"})" },
        { "/admin/admin/organization/settings", R"(["get"])" },
        { "/api/v1/workflows/initialize", R"({"workflow":[]})" },
        { "/api/v1/workflows/initialize", huge },
        { "/api/v1/logs", R"({"index":"app-logs","body":{"level":1}})" },
        { "/sign/sign", "null" },
        { "/identitytoolkit.googleapis.com/v1/accounts:signInWithIdp?key=k", R"({"postBody":5})" },
        { "/authing/api/v2/login/email", "[]" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.path) + " " + testCase.body.substr(0, 60));
        // Valid user-token and user-pool headers go with every request, so for routes that read
        // them only the body is wrong.
        const auto reply = m_client.send("POST", testCase.path, testCase.body,
            { { "x-user-token", token }, { "x-authing-userpool-id", "localcloud-user-pool" } });
        EXPECT_GE(reply.status, 400);
        EXPECT_LT(reply.status, 500);
    }
    const Json state = m_cloud.state();
    // None of the refused requests may have stored anything in these lists.
    for (const char* list : { "workflows", "logs", "loginActivities", "objects" }) {
        EXPECT_TRUE(state[list].empty()) << list;
    }
    EXPECT_EQ(m_client.send("GET", "/public/vn-settings.json").status, 200) << "still serving";
}

} // namespace
