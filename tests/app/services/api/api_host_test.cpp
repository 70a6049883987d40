/*
 * Runs the profile, workspace-group, workflow, log and sign clients against the suite's shared
 * localcloud and checks both what each client sends and how it reads the answer. Each test first
 * makes a real call against the seeded data, then reads the recorded request by path to check its
 * method, headers, query or body. It then scripts replies with fault, so that one answer shape at
 * a time is fed back to the client. cloud().reset() comes before each scripted case so a fault or
 * recorded request left by the previous case cannot leak into the next; onlyRequest depends on
 * that, because it fails whenever a path holds anything other than one request.
 */
#include "tests/app/services/api/localcloud_suite.h"

#include "app/services/api/restful_log_api.h"
#include "app/services/api/restful_profile_api.h"
#include "app/services/api/restful_sign_api.h"
#include "app/services/api/restful_workflow_api.h"
#include "app/services/api/restful_workspace_group_api.h"
#include "app/services/logger/elastic_cloud_logger.h"
#include "tests/support/await_task.h"
#include "tests/support/fakes/fake_auth_handler.h"

#include <QElapsedTimer>

using vandrel::test_support::awaitTask;

namespace vandrel::rest_test {
namespace {

using namespace services;
using namespace std::chrono_literals;

class ApiHostTest : public LocalcloudSuite { };

TEST_F(ApiHostTest, ProfileOfTheSignedInUser)
{
    RestfulProfileApi api(config());
    // The token is issued by the localcloud for the seeded editor, so the profile that comes back
    // must be that user's.
    const auto token = editorToken();
    const auto user = awaitTask(api.getProfile(token), "getProfile");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->email, cloud().editor().email);
    EXPECT_EQ(user->role, QStringLiteral("editor"));
    // SetUp reset the cloud, so the real call above is the only request under this path, and its
    // method and token header can be checked.
    const auto request = onlyRequest(QStringLiteral("/api/v1/profile/me"));
    EXPECT_EQ(request["method"], "GET");
    EXPECT_EQ(header(request, "x-user-token"), token.toStdString());

    // A complete profile item; each case below changes one thing around it, so a missing value
    // points at the single rule that rejected it.
    const Json item = Json { { "id", "u" }, { "displayName", "d" }, { "email", "e" }, { "organization", "o" },
        { "organizationInfo", Json { { "id", "o" }, { "generation", "1" }, { "name", "n" } } }, { "role", "editor" } };
    struct Case {
        const char* name;
        Json scripted;
        bool present;
    };
    // The expected presence spells out the reading rules: a profile needs status 200, success as
    // the boolean true and an item carrying a role. The text "true", a false flag or a 401 each
    // give no value, even with a full item.
    const std::vector<Case> cases = {
        { "success", Json { { "status", 200 }, { "body", Json { { "success", true }, { "item", item } } } }, true },
        { "success false with item",
            Json { { "status", 200 }, { "body", Json { { "success", false }, { "item", item } } } }, false },
        { "success as text", Json { { "status", 200 }, { "body", Json { { "success", "true" }, { "item", item } } } },
            false },
        { "item without role",
            Json { { "status", 200 }, { "body", Json { { "success", true }, { "item", Json { { "id", "u" } } } } } },
            false },
        { "refused", Json { { "status", 401 }, { "body", Json { { "success", true }, { "item", item } } } }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset before scripting, so each case sees only its own fault.
        cloud().reset();
        Json description = c.scripted;
        // The path is added here so the case table holds only the status and body.
        description["path"] = "/api/v1/profile/me";
        fault(description);
        EXPECT_EQ(awaitTask(api.getProfile(token), "getProfile").has_value(), c.present);
    }
    // After a reset, a token the cloud never issued is expected to be refused, which gives no
    // profile.
    cloud().reset();
    EXPECT_FALSE(awaitTask(api.getProfile(QStringLiteral("forged")), "getProfile"));
}

// A stalled host must not hold a screen: the profile call ends in its failure result.
TEST_F(ApiHostTest, StalledProfileEndsInNullWithinTheTimeOut)
{
    // The second argument is a 300 ms time-out, far below the 30 s stall scripted next.
    RestfulProfileApi api(config(), 300ms);
    fault(Json { { "path", "/api/v1/profile/me" }, { "stallMs", 30000 } });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(awaitTask(api.getProfile(editorToken()), "getProfile"));
    // The 20 s bound is below the 30 s stall, so a pass shows the call ended by its own time-out
    // and not because the host finally answered.
    EXPECT_LT(clock.elapsed(), 20000);
}

// Flattens groups into "group: ws1, ws2" lines, so the order of groups and of the workspaces
// inside each is checked in one comparison. A group without workspaces gives "name: " with nothing
// after the colon.
QStringList namesOf(const QList<VandrelWorkspaceGroup>& groups)
{
    QStringList names;
    for (const auto& group : groups) {
        QStringList workspaces;
        for (const auto& workspace : group.workspaces) {
            workspaces.append(workspace.name);
        }
        names.append(group.name + QStringLiteral(": ") + workspaces.join(QStringLiteral(", ")));
    }
    return names;
}

TEST_F(ApiHostTest, WorkspaceGroupsSortedByCodeUnit)
{
    RestfulWorkspaceGroupApi api(config());
    const auto token = editorToken();
    // The seeded groups come back in code-unit order: "Empty Group" < "Global" < "training", and
    // "Assembly" precedes "assembly notes" because capitals sort first.
    const auto groups = awaitTask(api.getWorkspaceGroupList(token, QStringLiteral("edit")), "getWorkspaceGroupList");
    ASSERT_TRUE(groups);
    EXPECT_EQ(namesOf(*groups),
        (QStringList { QStringLiteral("Empty Group: "), QStringLiteral("Global: General, Private Space"),
            QStringLiteral("training: Assembly, assembly notes, b-team") }));
    const auto request = onlyRequest(QStringLiteral("/api/v1/workspaces-groups"));
    // The query must carry needWorkspaces as the text "true", alongside the requested workspace
    // type.
    EXPECT_EQ(request["query"], (Json { { "needWorkspaces", "true" }, { "workspacesType", "edit" } }));
    EXPECT_EQ(header(request, "x-user-token"), token.toStdString());

    // Wraps items in a successful 200 answer on the groups path; the three scripted cases below
    // use it.
    const auto scripted = [](Json items) {
        return Json { { "path", "/api/v1/workspaces-groups" }, { "status", 200 },
            { "body", Json { { "success", true }, { "items", std::move(items) } } } };
    };
    const auto groupJson = [](const char* id, const char* name, Json workspaces) {
        return Json { { "id", id }, { "name", name }, { "workspaces", std::move(workspaces) } };
    };
    const auto ws = [](const char* id, const char* name) {
        return Json { { "id", id }, { "name", name }, { "private", false } };
    };

    cloud().reset();
    // Groups and workspaces arrive out of order, with names that differ only in case. The expected
    // "A: ", "a: " and "b: A, a, b" show a plain code-unit sort in which upper case comes first
    // and case is never folded.
    fault(scripted(Json::array({ groupJson("1", "b", Json::array({ ws("x", "b"), ws("y", "A"), ws("z", "a") })),
        groupJson("2", "A", Json::array()), groupJson("3", "a", Json::array()) })));
    const auto sorted = awaitTask(api.getWorkspaceGroupList(token, QStringLiteral("edit")), "getWorkspaceGroupList");
    ASSERT_TRUE(sorted);
    EXPECT_EQ(
        namesOf(*sorted), (QStringList { QStringLiteral("A: "), QStringLiteral("a: "), QStringLiteral("b: A, a, b") }));

    cloud().reset();
    // An empty items array is a valid answer and gives a present, empty list, not a failure.
    fault(scripted(Json::array()));
    const auto empty = awaitTask(api.getWorkspaceGroupList(token, QStringLiteral("edit")), "getWorkspaceGroupList");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());

    // One workspace without its "private" flag spoils the whole list.
    cloud().reset();
    fault(scripted(Json::array({ groupJson("1", "g", Json::array({ Json { { "id", "w" }, { "name", "n" } } })) })));
    EXPECT_FALSE(awaitTask(api.getWorkspaceGroupList(token, QStringLiteral("edit")), "getWorkspaceGroupList"));
}

InitializeWorkflowParams workflowParams(const QString& token)
{
    InitializeWorkflowParams params;
    params.enableAIToolkit = true;
    params.group = QStringLiteral("ws-general");
    params.hardware = QStringLiteral("DESK-7");
    params.languageCode = QStringLiteral("en-us");
    params.organization = QStringLiteral("org-localcloud");
    params.os = QStringLiteral("windows 10.0.22631");
    params.source = QStringLiteral("camera");
    params.title = QStringLiteral("Changing a filter");
    params.userToken = token;
    params.version = QStringLiteral("4.31.4");
    params.video = QStringLiteral("https://storage.example.test/v.mp4");
    params.videoGsURL = QStringLiteral("gs://bucket/v.mp4");
    return params;
}

TEST_F(ApiHostTest, WorkflowCreationBodyAndAnswers)
{
    // Every value in its place, in both regions: the video and its storage address differ here,
    // although the executor sends the same address for both in China.
    const Json expected { { "workflow",
        Json { { "video", "https://storage.example.test/v.mp4" }, { "videoGsURL", "gs://bucket/v.mp4" },
            { "title", "Changing a filter" }, { "organization", "org-localcloud" }, { "languageCode", "en-us" },
            { "group", "ws-general" }, { "enableAIToolkit", true },
            { "uploadDevice",
                Json { { "hardware", "DESK-7" }, { "source", "camera" }, { "os", "windows 10.0.22631" },
                    { "version", "4.31.4" } } } } } };
    // Both development flavours must send the same body. config() loads each flavour's host file,
    // so the request reaches the localcloud in either region.
    for (const char* flavor : { "GlobalDev", "ChinaDev" }) {
        SCOPED_TRACE(flavor);
        cloud().reset();
        RestfulWorkflowApi api(config(QString::fromLatin1(flavor)));
        const auto token = editorToken();
        // localcloud refuses a video it never stored; the body still shows what was sent.
        EXPECT_FALSE(awaitTask(api.initializeWorkflow(workflowParams(token)), "initializeWorkflow"));
        const auto request = onlyRequest(QStringLiteral("/api/v1/workflows/initialize"));
        EXPECT_EQ(header(request, "x-user-token"), token.toStdString());
        // bodyOf parses the recorded text into an ordered object; text that fails to parse becomes
        // a discarded value and cannot equal expected.
        const auto body = bodyOf(request);
        // Compared as ordered objects: key order counts as well as every value.
        EXPECT_EQ(body, expected) << body.dump(2);
        // The key order is checked again on its own, so a failure names the misplaced key instead
        // of only dumping the whole body.
        EXPECT_EQ(keysOf(body["workflow"]),
            (std::vector<std::string> { "video", "videoGsURL", "title", "organization", "languageCode", "group",
                "enableAIToolkit", "uploadDevice" }));
    }

    // From here the answers are scripted on the default flavour to check how the created id is
    // read.
    RestfulWorkflowApi api(config());
    const auto token = editorToken();

    struct Case {
        const char* name;
        Json body;
        std::optional<QString> id;
    };
    // Only success true with a text id yields that id. A false flag or the number 7 gives no
    // value, so a numeric id is not turned into text.
    const std::vector<Case> cases = {
        { "created", Json { { "success", true }, { "item", Json { { "id", "wf-1" } } } }, QStringLiteral("wf-1") },
        { "not a success", Json { { "success", false }, { "item", Json { { "id", "wf-1" } } } }, std::nullopt },
        { "id not a text", Json { { "success", true }, { "item", Json { { "id", 7 } } } }, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud().reset();
        fault(Json { { "path", "/api/v1/workflows/initialize" }, { "status", 200 }, { "body", c.body } });
        EXPECT_EQ(awaitTask(api.initializeWorkflow(workflowParams(token)), "initializeWorkflow"), c.id);
    }
}

TEST_F(ApiHostTest, LogCallCarriesTheTokenHeaderOnlyWhenSignedIn)
{
    auto config = LocalcloudSuite::config();
    auto logApi = std::make_shared<RestfulLogApi>(config);
    auto auth = std::make_shared<test_support::FakeAuthHandler>();
    // The test expects the logger to consult the fake handler on every call: the first report goes
    // out signed out, and the second goes out after signedIn and token are set.
    ElasticCloudLogger logger(auth, logApi, config, 4000);

    // The first report is sent while signed out and is expected to succeed with no token header.
    EXPECT_EQ(awaitTask(logger.addErrorLog(QStringLiteral("probe failed"), CloudLoggerErrorType::probeDuration),
                  "addErrorLog"),
        true);
    auth->signedIn = true;
    auth->token = editorToken();
    EXPECT_EQ(awaitTask(logger.addErrorLog(std::nullopt, CloudLoggerErrorType::recordVideo), "addErrorLog"), true);

    const auto requests = cloud().receivedRequests(QStringLiteral("/api/v1/logs"));
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(header(requests[0], "x-user-token"));
    // Looked up as "X-User-Token" on purpose: header() matches names case-insensitively, so the
    // exact capitalisation sent does not matter.
    EXPECT_EQ(header(requests[1], "X-User-Token"), auth->token.toStdString());
    for (const auto& request : requests) {
        const auto body = bodyOf(request);
        EXPECT_EQ(keysOf(body), (std::vector<std::string> { "index", "body" }));
        EXPECT_EQ(body["index"], "app-logs");
        EXPECT_EQ(
            keysOf(body["body"]), (std::vector<std::string> { "level", "message", "device", "location", "type" }));
        EXPECT_EQ(body["body"]["level"], "error");
        EXPECT_EQ(body["body"]["device"], "windows");
        EXPECT_EQ(body["body"]["location"], "Capture");
        // The report carries no token of any kind.
        EXPECT_EQ(body["body"]["message"].get<std::string>().find(auth->token.toStdString()), std::string::npos);
    }
    EXPECT_EQ(bodyOf(requests[0])["body"]["type"], "probeDuration");
    EXPECT_EQ(bodyOf(requests[1])["body"]["type"], "recordVideo");
    // The cloud's stored logs show the token tied the second report to the editor, while the
    // anonymous report keeps a null user id.
    const auto logs = cloud().state()["logs"];
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_TRUE(logs[0]["userId"].is_null());
    EXPECT_EQ(logs[1]["userId"], "user-editor");

    // A 201 is an answer but not a success and gives false, while a 500 gives no value at all, so
    // addLog's result has three states.
    for (const auto& [status, expected] :
        std::vector<std::pair<int, std::optional<bool>>> { { 201, false }, { 500, std::nullopt } }) {
        cloud().reset();
        fault(Json { { "path", "/api/v1/logs" }, { "status", status }, { "body", "{}" } });
        EXPECT_EQ(awaitTask(logApi->addLog(QStringLiteral("windows"), QStringLiteral("Capture"),
                                QStringLiteral("error"), QStringLiteral("m"), QStringLiteral("t")),
                      "addLog"),
            expected);
    }
}

TEST_F(ApiHostTest, SignedAvatarAddress)
{
    RestfulSignApi api(config());
    const auto token = editorToken();
    // An avatar on the localcloud's own public host, which the sign service signs.
    const auto avatar = cloud().baseUrl() + QStringLiteral("/public/avatars/editor.png");
    const auto signedUrl = awaitTask(api.getSignUrl(token, avatar), "getSignUrl");
    ASSERT_TRUE(signedUrl);
    // Only the prefix is checked, since the expiry and signature that follow change from call to
    // call.
    EXPECT_TRUE(signedUrl->startsWith(avatar + QStringLiteral("?Expires="))) << signedUrl->toStdString();
    const auto body = bodyOf(onlyRequest(QStringLiteral("/sign/sign")));
    // The request body must carry exactly the token and the url, in that order.
    EXPECT_EQ(keysOf(body), (std::vector<std::string> { "token", "url" }));
    EXPECT_EQ(body["token"], token.toStdString());

    struct Case {
        const char* name;
        Json scripted;
        std::optional<QString> expected;
    };
    // An https address returned as plain text is passed through unchanged. A relative reference,
    // plain http to another host, a file address, a JSON object, an empty body or a 401 all give
    // no value.
    const std::vector<Case> cases = {
        { "https with query",
            Json { { "status", 200 }, { "body", "https://cdn.example.test/a.png?sig=1&e=2" },
                { "contentType", "text/plain" } },
            QStringLiteral("https://cdn.example.test/a.png?sig=1&e=2") },
        { "relative reference",
            Json { { "status", 200 }, { "body", "/avatars/a.png" }, { "contentType", "text/plain" } }, std::nullopt },
        { "plain http elsewhere",
            Json { { "status", 200 }, { "body", "http://cdn.example.test/a.png" }, { "contentType", "text/plain" } },
            std::nullopt },
        { "file address", Json { { "status", 200 }, { "body", "file:///etc/passwd" }, { "contentType", "text/plain" } },
            std::nullopt },
        { "JSON object", Json { { "status", 200 }, { "body", Json { { "url", "https://cdn.example.test/a.png" } } } },
            std::nullopt },
        { "empty", Json { { "status", 200 }, { "body", "" }, { "contentType", "text/plain" } }, std::nullopt },
        { "refused",
            Json { { "status", 401 }, { "body", "https://cdn.example.test/a.png" }, { "contentType", "text/plain" } },
            std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud().reset();
        Json description = c.scripted;
        description["path"] = "/sign/sign";
        fault(description);
        EXPECT_EQ(awaitTask(api.getSignUrl(token, avatar), "getSignUrl"), c.expected);
    }
}

} // namespace
} // namespace vandrel::rest_test
