/*
 * Runs the admin-host REST clients for auth, activity, IP restriction and organisation settings
 * against the localcloud suite's local service. It checks both what each call returns and the
 * request it sent. A case can script one path's answer with fault(), giving a status, body,
 * content type, stall or repeat count, usually after cloud().reset(). The sent request is read
 * back with onlyRequest, header, bodyOf and keysOf to pin its method, headers and exact body keys.
 * Calls answer with a value on success and an empty optional or false on answers they do not
 * accept, and a failed identity provider lookup throws a VandrelApiException naming the admin API.
 */
#include "tests/app/services/api/localcloud_suite.h"

#include "app/services/api/restfu_organization_setting_api.h"
#include "app/services/api/restful_activity_api.h"
#include "app/services/api/restful_auth_api.h"
#include "app/services/api/restful_ip_restriction_api.h"
#include "tests/support/await_task.h"

#include <QCoroTimer>
#include <QElapsedTimer>

using vandrel::test_support::awaitTask;

namespace vandrel::rest_test {
namespace {

using namespace services;
using namespace std::chrono_literals;

// Adds nothing to the suite; it only gives these tests their own name.
class AdminHostTest : public LocalcloudSuite { };

// Path of the identity provider lookup, used both to aim scripted answers at it and to find its
// recorded request.
const QString kLookupPath = QStringLiteral("/admin/sso/check-idp");

// The lookup's outcome with its exception caught inside the coroutine: QCoro's waitFor never
// returns when the awaited task throws.
struct LookupOutcome {
    // Set on a successful lookup; left empty both for an answer meaning no provider and for any
    // failure.
    std::optional<CheckIdpResult> result;
    // The API that a caught VandrelApiException names; every failing case expects admin.
    std::optional<VandrelApi> failedApi;
    // Set for any other exception, which no case expects.
    bool otherError = false;
};

// Turns each way the lookup can end into a LookupOutcome; the email is taken by value and moved
// into the call.
QCoro::Task<LookupOutcome> lookup(RestfulAuthApi& api, QString email)
{
    LookupOutcome outcome;
    try {
        outcome.result = co_await api.checkIdpByEmail(std::move(email));
    } catch (const VandrelApiException& error) {
        outcome.failedApi = error.api();
    } catch (...) {
        outcome.otherError = true;
    }
    co_return outcome;
}

struct LookupCase {
    const char* name;
    const char* flavor;
    const char* email;
    // A scripted answer; none: localcloud's own handler answers.
    std::optional<Json> scripted;
    // "throws", "null", or the grant type expected.
    const char* outcome;
    // Only read when the outcome names a grant type, and every such case sets it.
    std::optional<const char*> providerId = std::nullopt;
    // Whether the result is expected to carry a login URL; the next field is whether it is flagged
    // as sign-on only.
    bool loginUrl = false;
    bool ssoLoginOnly = false;
};

// The cases pin where an answer stops counting. In the global region an OpenID provider with grant
// type code works without a login URL, but without a grant type it needs one and throws otherwise.
// A provider like saml.x gives no result, and a flag sent as a string instead of a boolean throws.
// In both regions 201 throws, a 404 with a text body means no single sign-on, and an empty 404, a
// 500 or an HTML body throws.
TEST_F(AdminHostTest, IdentityProviderLookupInBothRegions)
{
    const std::vector<LookupCase> cases = {
        { "code flow", "GlobalDev", "a@sso.localcloud.test", std::nullopt, "OAuthCodeFlow", "oidc.localcloud-code",
            false, true },
        { "implicit flow", "GlobalDev", "a@implicit.localcloud.test", std::nullopt, "OAuthImplicit",
            "oidc.localcloud-implicit", true, false },
        { "authing", "ChinaDev", "a@sso.localcloud.test", std::nullopt, "Authing", "localcloud-federation", true,
            true },
        { "no single sign-on", "GlobalDev", "a@nosso.test", std::nullopt, "null" },
        { "no single sign-on (China)", "ChinaDev", "a@nosso.test", std::nullopt, "null" },
        { "code flow without login URL", "GlobalDev", "a@x.test",
            Json { { "status", 200 }, { "body", Json { { "gcpIdp", "oidc.x" }, { "grantType", "code" } } } },
            "OAuthCodeFlow", "oidc.x" },
        { "implicit without login URL", "GlobalDev", "a@x.test",
            Json { { "status", 200 }, { "body", Json { { "gcpIdp", "oidc.x" } } } }, "throws" },
        { "provider that is no OpenID one", "GlobalDev", "a@x.test",
            Json { { "status", 200 }, { "body", Json { { "gcpIdp", "saml.x" } } } }, "null" },
        { "mistyped flag", "GlobalDev", "a@x.test",
            Json { { "status", 200 },
                { "body", Json { { "gcpIdp", "oidc.x" }, { "grantType", "code" }, { "ssoLoginOnly", "yes" } } } },
            "throws" },
        { "China without login URL", "ChinaDev", "a@x.test",
            Json { { "status", 200 }, { "body", Json { { "identifier", "fed" } } } }, "throws" },
        { "404 with more words", "ChinaDev", "a@x.test",
            Json { { "status", 404 }, { "body", "SSO not supported, ask your administrator" },
                { "contentType", "text/plain" } },
            "null" },
        { "404 empty", "GlobalDev", "a@x.test",
            Json { { "status", 404 }, { "body", "" }, { "contentType", "text/plain" } }, "throws" },
        { "404 empty (China)", "ChinaDev", "a@x.test",
            Json { { "status", 404 }, { "body", "" }, { "contentType", "text/plain" } }, "throws" },
        { "201", "GlobalDev", "a@x.test",
            Json { { "status", 201 }, { "body", Json { { "gcpIdp", "oidc.x" }, { "grantType", "code" } } } },
            "throws" },
        { "201 (China)", "ChinaDev", "a@x.test",
            Json { { "status", 201 }, { "body", Json { { "identifier", "fed" }, { "loginUrl", "https://l" } } } },
            "throws" },
        { "server error", "GlobalDev", "a@x.test", Json { { "status", 500 }, { "body", "{}" } }, "throws" },
        { "not JSON", "GlobalDev", "a@x.test",
            Json { { "status", 200 }, { "body", "<html>" }, { "contentType", "text/html" } }, "throws" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the unscripted service.
        cloud().reset();
        if (c.scripted) {
            Json description = *c.scripted;
            // The path is added here so a table entry only holds the answer itself.
            description["path"] = kLookupPath.toStdString();
            fault(description);
        }
        // The flavor picks the region's configuration; the China answers use identifier and
        // loginUrl where the global ones use gcpIdp and grantType.
        RestfulAuthApi api(config(QString::fromLatin1(c.flavor)));
        const auto outcome = awaitTask(lookup(api, QString::fromLatin1(c.email)), "lookup");
        // No case may fail with anything other than a VandrelApiException.
        EXPECT_FALSE(outcome.otherError);
        if (std::string(c.outcome) == "throws") {
            EXPECT_EQ(outcome.failedApi, VandrelApi::admin);
            continue;
        }
        EXPECT_FALSE(outcome.failedApi);
        const auto& result = outcome.result;
        if (std::string(c.outcome) == "null") {
            EXPECT_FALSE(result);
            continue;
        }
        ASSERT_TRUE(result);
        // Compared through checkIdpGrantTypeName so the table can name the grant type as text.
        EXPECT_EQ(checkIdpGrantTypeName(result->grantType), QString::fromLatin1(c.outcome));
        EXPECT_EQ(result->providerId, QString::fromLatin1(*c.providerId));
        EXPECT_EQ(result->loginUrl.has_value(), c.loginUrl);
        EXPECT_EQ(result->isSsoLoginOnly(), c.ssoLoginOnly);
    }
}

// The domain lookup posts JSON without a user token header; its body holds the seeded admin client
// token and the host name and nothing else.
TEST_F(AdminHostTest, LookupSendsTheClientTokenFirstThenTheOneKey)
{
    RestfulAuthApi api(config());
    const auto result = awaitTask(api.checkIdpByDomain(QStringLiteral("sso.vandrel.example")), "checkIdpByDomain");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->grantType, CheckIdpGrantType::OAuthCodeFlow);

    const auto request = onlyRequest(kLookupPath);
    EXPECT_EQ(request["method"], "POST");
    EXPECT_EQ(header(request, "content-type"), "application/json");
    EXPECT_FALSE(header(request, "x-user-token"));
    const auto body = bodyOf(request);
    EXPECT_EQ(keysOf(body), (std::vector<std::string> { "token", "hostname" }));
    EXPECT_EQ(body["token"], cloud().seed()["adminClientToken"]);
}

// Only status 200 with a JSON body counts. A userToken is returned as it is, a missing or null one
// as an empty but present string, and 202, 401 or plain text give no value.
TEST_F(AdminHostTest, ValidateOAuthAnswers)
{
    struct Case {
        const char* name;
        Json scripted;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases = {
        { "custom token", Json { { "status", 200 }, { "body", Json { { "userToken", "custom-1" } } } },
            QStringLiteral("custom-1") },
        { "no user token", Json { { "status", 200 }, { "body", Json { { "success", true } } } }, QString() },
        { "null user token", Json { { "status", 200 }, { "body", Json { { "userToken", nullptr } } } }, QString() },
        { "other accepted status", Json { { "status", 202 }, { "body", Json { { "userToken", "custom-1" } } } },
            std::nullopt },
        { "refused", Json { { "status", 401 }, { "body", Json { { "error", "no" } } } }, std::nullopt },
        { "not JSON", Json { { "status", 200 }, { "body", "ok" }, { "contentType", "text/plain" } }, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud().reset();
        Json description = c.scripted;
        description["path"] = "/admin/sso/validate-oauth";
        fault(description);
        RestfulAuthApi api(config());
        const auto result = awaitTask(api.validateOAuth(QStringLiteral("id-token")), "validateOAuth");
        // An empty QString and std::nullopt differ here: the first is an accepted answer, the
        // second is none.
        EXPECT_EQ(result, c.expected);
        // Without an access token the key is still sent, as null.
        const auto body = bodyOf(onlyRequest(QStringLiteral("/admin/sso/validate-oauth")));
        EXPECT_EQ(keysOf(body), (std::vector<std::string> { "token", "idToken", "accessToken" }));
        EXPECT_TRUE(body["accessToken"].is_null());
    }
}

// Both calls first succeed against localcloud's own answers and their bodies are checked key by
// key; then scripted answers show what each call takes as success.
TEST_F(AdminHostTest, PasswordResetAndLoginActivity)
{
    RestfulAuthApi auth(config());
    RestfulActivityApi activity(config());
    const auto editor = cloud().editor();
    const auto userId = QString::fromStdString(cloud().seed()["users"][0]["id"].get<std::string>());

    EXPECT_EQ(
        awaitTask(auth.requestPasswordResetEmail(editor.email, QStringLiteral("zh-CN")), "requestPasswordResetEmail"),
        true);
    EXPECT_EQ(awaitTask(activity.loginActivity(editor.email, QStringLiteral("DESK-7"),
                            QStringLiteral("windows 10.0.22631"), userId, QStringLiteral("4.31.4")),
                  "loginActivity"),
        true);

    const auto reset = bodyOf(onlyRequest(QStringLiteral("/admin/reset/forgot")));
    EXPECT_EQ(keysOf(reset), (std::vector<std::string> { "token", "email", "baseUrl", "languageCode" }));
    // The link base is the cloud's base URL with /web appended.
    EXPECT_EQ(reset["baseUrl"], (cloud().baseUrl() + QStringLiteral("/web")).toStdString());
    const auto login = bodyOf(onlyRequest(QStringLiteral("/admin/login-activity")));
    EXPECT_EQ(keysOf(login), (std::vector<std::string> { "token", "type", "userId", "email", "product", "device" }));
    // Password sign-in is reported with a fixed type and product, and the three device values go
    // in one nested object.
    EXPECT_EQ(login["type"], "usr/pwd");
    EXPECT_EQ(login["product"], "Windows");
    EXPECT_EQ(keysOf(login["device"]), (std::vector<std::string> { "hardware", "os", "version" }));

    struct Case {
        const char* name;
        Json scripted;
        std::optional<bool> reset;
        std::optional<bool> activity;
    };
    // A 204 fails both calls, and an empty 200 is enough for the reset request but not for login
    // activity. A 500 gives no value for either, so false and nullopt are told apart.
    const std::vector<Case> cases = {
        { "204 without body", Json { { "status", 204 } }, false, false },
        { "200 without body", Json { { "status", 200 }, { "body", "" } }, true, false },
        { "server error", Json { { "status", 500 }, { "body", "{}" } }, std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud().reset();
        // Both paths get the same answer, so one case covers both calls.
        for (const char* path : { "/admin/reset/forgot", "/admin/login-activity" }) {
            Json description = c.scripted;
            description["path"] = path;
            fault(description);
        }
        EXPECT_EQ(
            awaitTask(auth.requestPasswordResetEmail(editor.email, QStringLiteral("en")), "requestPasswordResetEmail"),
            c.reset);
        EXPECT_EQ(awaitTask(activity.loginActivity(
                                editor.email, QStringLiteral("h"), QStringLiteral("o"), userId, QStringLiteral("v")),
                      "loginActivity"),
            c.activity);
    }
}

// The user token travels in the x-user-token header of an empty PATCH; a token the service refuses
// gives no value, and a 204 gives false.
TEST_F(AdminHostTest, LastInteractionCarriesTheUserTokenInItsHeader)
{
    RestfulActivityApi activity(config());
    const auto token = editorToken();
    EXPECT_EQ(awaitTask(activity.lastInteraction(token), "lastInteraction"), true);
    const auto request = onlyRequest(QStringLiteral("/admin/v1/admin/user/last-interaction"));
    EXPECT_EQ(request["method"], "PATCH");
    EXPECT_EQ(header(request, "x-user-token"), token.toStdString());
    EXPECT_EQ(request["bodySize"], 0);

    // A token localcloud does not know, so the call yields no value rather than false.
    EXPECT_EQ(awaitTask(activity.lastInteraction(QStringLiteral("forged")), "lastInteraction"), std::nullopt);
    fault(Json { { "path", "/admin/v1/admin/user/last-interaction" }, { "status", 204 } });
    EXPECT_EQ(awaitTask(activity.lastInteraction(token), "lastInteraction"), false);
}

TEST_F(AdminHostTest, IpCheckPublishesAllowedAndRefusedAnswers)
{
    RestfulIpRestrictionApi api(config());
    std::vector<AccessIpResult> published;
    // Collects every answer the API publishes, allowed or refused, to check what reaches
    // listeners.
    api.accessResultStream().listen([&published](const AccessIpResult& result) { published.push_back(result); });
    const auto token = editorToken();

    const auto allowed = awaitTask(api.checkIpAccess(token), "checkIpAccess");
    ASSERT_TRUE(allowed);
    EXPECT_TRUE(allowed->allowed);
    EXPECT_EQ(allowed->clientIP, QStringLiteral("127.0.0.1"));
    const auto request = onlyRequest(QStringLiteral("/admin/v1/permission/check-ip-access"));
    EXPECT_EQ(header(request, "x-user-token"), token.toStdString());

    // The organisation allows another address only: the service answers 403 with an item.
    auto organizations = cloud().seed()["organizations"];
    organizations[0]["allowedIps"] = Json::array({ "10.0.0.1" });
    cloud().patchSeed(Json { { "organizations", organizations } });
    const auto refused = awaitTask(api.checkIpAccess(token), "checkIpAccess");
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->allowed);

    // One published entry per decoded answer, in the order they came.
    ASSERT_EQ(published.size(), 2u);
    EXPECT_TRUE(published[0].allowed);
    EXPECT_FALSE(published[1].allowed);

    // A refusal without an item, or an item that does not decode, is no answer and is not published.
    for (const auto& body : { Json { { "success", false } }, Json { { "item", Json { { "allowed", "no" } } } } }) {
        cloud().reset();
        fault(Json { { "path", "/admin/v1/permission/check-ip-access" }, { "status", 403 }, { "body", body } });
        EXPECT_FALSE(awaitTask(api.checkIpAccess(token), "checkIpAccess"));
    }
    // Still two, because neither undecodable refusal was published.
    EXPECT_EQ(published.size(), 2u);
}

// The first request stalls 300 ms, once. A second check made meanwhile ends at once with no value
// instead of sending its own request, so the service sees a single request.
TEST_F(AdminHostTest, ConcurrentIpChecksSendOneRequest)
{
    RestfulIpRestrictionApi api(config());
    const auto token = editorToken();
    fault(Json { { "path", "/admin/v1/permission/check-ip-access" }, { "stallMs", 300 }, { "times", 1 } });

    auto first = api.checkIpAccess(token);
    auto second = api.checkIpAccess(token);
    // Awaited before the first, so it must finish while the first is still in flight, as
    // isChecking then shows.
    EXPECT_FALSE(awaitTask(std::move(second), "second"));
    EXPECT_TRUE(api.isChecking());
    EXPECT_TRUE(awaitTask(std::move(first), "first"));
    EXPECT_FALSE(api.isChecking());
    EXPECT_EQ(cloud().receivedRequests(QStringLiteral("/admin/v1/permission/check-ip-access")).size(), 1u);
}

// A check whose reply never comes must end within the time-out and free the next check; otherwise
// one stalled request would switch IP restriction off for the rest of the process.
TEST_F(AdminHostTest, StalledIpCheckTimesOutAndClearsTheFlag)
{
    // A 400 ms time-out against a 30 s stall: the check gives no value, ends well inside the 20 s
    // bound and clears isChecking.
    RestfulIpRestrictionApi api(config(), 400ms);
    const auto token = editorToken();
    fault(Json { { "path", "/admin/v1/permission/check-ip-access" }, { "stallMs", 30000 }, { "times", 1 } });

    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(awaitTask(api.checkIpAccess(token), "checkIpAccess"));
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_FALSE(api.isChecking());
    // Removes the stall so the next check is sent and reaches the normal allowed answer.
    cloud().clearFaults();

    const auto next = awaitTask(api.checkIpAccess(token), "checkIpAccess");
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->allowed);
}

// Both tokens go in the JSON body with no x-user-token header, and the action is get. An unknown
// organisation id gives no value, and so does an answer whose customizedPermissions lacks
// allowAutoLogout.
TEST_F(AdminHostTest, OrganisationSettingsCarryBothTokensInTheBody)
{
    RestfuOrganizationSettingApi api(config());
    const auto token = editorToken();
    const auto organization = QString::fromStdString(cloud().seed()["organizations"][0]["id"].get<std::string>());

    const auto settings = awaitTask(
        api.getOrganizationSettingWithUserToken(organization, token), "getOrganizationSettingWithUserToken");
    ASSERT_TRUE(settings);
    ASSERT_TRUE(settings->customizedPermissions);
    EXPECT_EQ(settings->customizedPermissions->allowAutoLogout, true);
    EXPECT_EQ(settings->customizedPermissions->autoLogoutTimeout, 15);

    const auto request = onlyRequest(QStringLiteral("/admin/admin/organization/settings"));
    EXPECT_FALSE(header(request, "x-user-token"));
    const auto body = bodyOf(request);
    EXPECT_EQ(keysOf(body), (std::vector<std::string> { "token", "action", "organization", "userToken" }));
    EXPECT_EQ(body["action"], "get");
    EXPECT_EQ(body["userToken"], token.toStdString());

    EXPECT_FALSE(awaitTask(api.getOrganizationSettingWithUserToken(QStringLiteral("other-org"), token),
        "getOrganizationSettingWithUserToken"));
    fault(Json { { "path", "/admin/admin/organization/settings" }, { "status", 200 },
        { "body", Json { { "customizedPermissions", Json { { "autoLogoutTimeout", 15 } } } } } });
    EXPECT_FALSE(
        awaitTask(api.getOrganizationSettingWithUserToken(organization, token), "getOrganizationSettingWithUserToken"));
}

} // namespace
} // namespace vandrel::rest_test
