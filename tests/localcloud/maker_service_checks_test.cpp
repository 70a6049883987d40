// The maker's admin host as localcloud answers it: the client token, the identity-provider lookup
// for each region's reply, the IP check's refusal with its item, and the organisation check.

#include "tests/localcloud/localcloud_client.h"

#include <gtest/gtest.h>

using vandrel::test_support::LocalcloudProcess;
using Json = nlohmann::ordered_json;

namespace {

// Client token the admin endpoints expect in the JSON body's token field.
const char* const kClientToken = "LocalCloudToken20ch0";

class MakerServiceChecksTest : public ::testing::Test {
protected:
    LocalcloudProcess m_cloud;
    LocalcloudClient m_client { m_cloud };
};

TEST_F(MakerServiceChecksTest, CallsWithoutAUserNeedTheClientToken)
{
    const std::string editorId = m_cloud.seed()["users"][0]["id"];
    const std::string editorEmail = m_cloud.editor().email.toStdString();
    // Each entry pairs an endpoint with its fields other than the token, so the three requests per
    // path below differ only in the token.
    const std::vector<std::pair<std::string, Json>> calls = {
        { "/admin/sso/check-idp", { { "email", "someone@sso.localcloud.test" } } },
        { "/admin/reset/forgot",
            { { "email", editorEmail }, { "baseUrl", "http://127.0.0.1/web" }, { "languageCode", "en" } } },
        { "/admin/login-activity",
            { { "type", "usr/pwd" }, { "userId", editorId }, { "email", editorEmail }, { "product", "Windows" },
                { "device", { { "hardware", "PC" }, { "os", "windows 10" }, { "version", "4.31.4" } } } } },
    };
    for (const auto& [path, fields] : calls) {
        SCOPED_TRACE(path);
        // The token goes in first and update appends the fields after it, so in ordered_json it
        // stays the body's first key.
        Json withToken = { { "token", kClientToken } };
        withToken.update(fields);
        Json wrongToken = withToken;
        wrongToken["token"] = "WrongClientToken0000";
        Json noToken = fields;
        // Wrong and missing tokens are sent before the valid one, so per path only the third
        // request may reach the handler; the single stored login activity below depends on the 401
        // calls storing nothing.
        EXPECT_EQ(m_client.postJson(path, wrongToken).status, 401);
        EXPECT_EQ(m_client.postJson(path, noToken).status, 401);
        EXPECT_EQ(m_client.postJson(path, withToken).status, 200);
    }
    EXPECT_EQ(m_cloud.state()["loginActivities"].size(), 1u);
    EXPECT_EQ(m_cloud.state()["loginActivities"][0].count("token"), 0u) << "the client token is not kept";
}

TEST_F(MakerServiceChecksTest, IdentityProviderLookupServesBothRegionsAndRefusesUnknownDomains)
{
    struct Case {
        const char* name;
        Json key;
        int status;
        const char* gcpIdp;
        bool loginUrl;
    };
    // The first case uses a mixed-case e-mail and still expects a match, so the lookup must ignore
    // case; loginUrl is expected only in matching replies.
    const std::vector<Case> cases = {
        { "code flow by e-mail", { { "email", "Someone@SSO.localcloud.test" } }, 200, "oidc.localcloud-code", true },
        { "implicit by company domain", { { "hostname", "implicit.example.test" } }, 200, "oidc.localcloud-implicit",
            true },
        { "password organisation", { { "email", "editor@localcloud.test" } }, 404, nullptr, false },
        { "unknown company domain", { { "hostname", "nobody.example.test" } }, 404, nullptr, false },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Json body = { { "token", kClientToken } };
        body.update(testCase.key);
        const auto reply = m_client.postJson("/admin/sso/check-idp", body);
        EXPECT_EQ(reply.status, testCase.status);
        if (testCase.status == 404) {
            // rfind from position 0 succeeds only when the body starts with the text.
            EXPECT_EQ(reply.body.rfind("SSO not supported", 0), 0u) << reply.body;
            continue;
        }
        const Json result = reply.json();
        EXPECT_EQ(result["gcpIdp"], testCase.gcpIdp);
        EXPECT_TRUE(result["identifier"].is_string()) << "the China region's reply fields are there too";
        EXPECT_EQ(result.contains("loginUrl"), testCase.loginUrl);
    }
}

TEST_F(MakerServiceChecksTest, IpCheckRefusesAddressesOutsideTheOrganisationsList)
{
    const std::string token = m_cloud.issueToken(m_cloud.editor().email).toStdString();
    // Sends no body, only the user token header, so the answer depends on the caller's
    // organisation and the loopback peer address.
    const auto check = [&] {
        return m_client.send("POST", "/admin/v1/permission/check-ip-access", {}, { { "x-user-token", token } });
    };
    const auto open = check();
    EXPECT_EQ(open.status, 200);
    EXPECT_EQ(open.json()["item"], (Json { { "allowed", true }, { "clientIP", "127.0.0.1" } }));

    Json organizations = m_cloud.seed()["organizations"];
    organizations[0]["allowedIps"] = Json::array({ "10.1.2.3" });
    m_cloud.patchSeed({ { "organizations", organizations } });
    const auto refused = check();
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.json()["item"], (Json { { "allowed", false }, { "clientIP", "127.0.0.1" } }));

    // Without x-user-token the answer is 401, not the 403 of a refused address.
    EXPECT_EQ(m_client.send("POST", "/admin/v1/permission/check-ip-access").status, 401);
}

TEST_F(MakerServiceChecksTest, OrganisationSettingsOnlyForTheCallersOwnOrganisation)
{
    // The user token is issued with the authing argument and travels in the body's userToken
    // field, next to the client token.
    const std::string userToken = m_cloud.issueToken(m_cloud.editor().email, "authing").toStdString();
    const auto settings = [&](const std::string& organization, const std::string& token) {
        return m_client.postJson("/admin/admin/organization/settings",
            { { "token", kClientToken }, { "action", "get" }, { "organization", organization },
                { "userToken", token } });
    };
    const auto own = settings("org-localcloud", userToken);
    ASSERT_EQ(own.status, 200);
    EXPECT_EQ(own.json()["customizedPermissions"]["autoLogoutTimeout"], "15");
    // The same valid user token against another organisation gives 403, while a token the cloud
    // never issued gives 401 even for the right organisation.
    EXPECT_EQ(settings("org-other", userToken).status, 403);
    EXPECT_EQ(settings("org-localcloud", "expired-or-forged").status, 401);
}

} // namespace
