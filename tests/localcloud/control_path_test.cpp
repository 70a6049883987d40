// The control path that tests steer localcloud with: scripted faults, the request log, reset, and the
// fixture's flavour configuration.

#include "tests/support/localcloud_process.h"

#include <QFile>
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>

using vandrel::test_support::LocalcloudProcess;
using Json = nlohmann::ordered_json;

namespace {

// Google Test builds a new fixture for every test, so each test starts with its own
// LocalcloudProcess object and sees none of the faults or logged requests scripted by another
// test.
class ControlPathTest : public ::testing::Test {
protected:
    // Returns a fresh client bound to this fixture's port. The 10-second read time-out bounds how
    // long a stalled or half-sent answer can hold up a test.
    httplib::Client client()
    {
        httplib::Client c("127.0.0.1", m_cloud.port());
        c.set_read_timeout(10);
        return c;
    }

    LocalcloudProcess m_cloud;
};

TEST_F(ControlPathTest, ScriptedStatusAndBodyReplaceTheAnswerForTheirRouteOnly)
{
    // The fault names one route only. The dictionary request below has no fault of its own and
    // must still get its normal 200.
    m_cloud.scriptFault({ { "path", "/public/vn-settings.json" }, { "status", 503 }, { "body", "down" },
        { "contentType", "text/plain" } });
    auto c = client();
    const auto faulted = c.Get("/public/vn-settings.json");
    ASSERT_TRUE(faulted);
    EXPECT_EQ(faulted->status, 503);
    EXPECT_EQ(faulted->body, "down");
    const auto other = c.Get("/public/vn-dictionary.json");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 200);
}

TEST_F(ControlPathTest, FaultMatchingFollowsMethodPrefixAndCount)
{
    struct Case {
        const char* name;
        Json fault;
        const char* method;
        const char* path;
        std::vector<int> statuses; // of three requests in a row
    };
    // In the once case, times 1 faults only the first request, giving 500 then 200, 200. In the
    // prefix case, match prefix makes "/public/" cover the dictionary file, and with no times
    // limit every request is hit. In the last case, a POST-only fault leaves GETs to the same path
    // alone.
    const std::vector<Case> cases = {
        { "once", { { "path", "/public/vn-settings.json" }, { "status", 500 }, { "times", 1 } }, "GET",
            "/public/vn-settings.json", { 500, 200, 200 } },
        { "prefix", { { "path", "/public/" }, { "match", "prefix" }, { "status", 502 } }, "GET",
            "/public/vn-dictionary.json", { 502, 502, 502 } },
        { "other method untouched", { { "path", "/public/vn-settings.json" }, { "method", "POST" }, { "status", 500 } },
            "GET", "/public/vn-settings.json", { 200, 200, 200 } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Reset between cases, because the prefix fault has no times limit and would otherwise
        // answer 502 to the next case's GETs under /public/.
        m_cloud.reset();
        m_cloud.scriptFault(testCase.fault);
        auto c = client();
        for (int expected : testCase.statuses) {
            // Only GET and POST appear in the table; any other method string would be sent as a
            // POST.
            const auto result = std::string(testCase.method) == "GET" ? c.Get(testCase.path) : c.Post(testCase.path);
            ASSERT_TRUE(result);
            EXPECT_EQ(result->status, expected);
        }
    }
}

TEST_F(ControlPathTest, DroppedConnectionEndsInTheMiddleOfTheBody)
{
    m_cloud.scriptFault({ { "path", "/public/app/VandrelWindowsCapture.zip" }, { "drop", true } });
    auto c = client();
    std::string received;
    // The receiver keeps each piece as it arrives, so the bytes before the cut survive even though
    // the call as a whole fails.
    const auto result = c.Get("/public/app/VandrelWindowsCapture.zip", [&](const char* data, size_t length) {
        received.append(data, length);
        return true;
    });
    EXPECT_FALSE(result);
    EXPECT_FALSE(received.empty());
    // With the fault gone, the same file arrives whole. It must be longer than the cut copy and
    // begin with exactly those bytes, so the drop shortened the body without altering it.
    m_cloud.clearFaults();
    const auto whole = c.Get("/public/app/VandrelWindowsCapture.zip");
    ASSERT_TRUE(whole);
    EXPECT_GT(whole->body.size(), received.size());
    EXPECT_EQ(whole->body.substr(0, received.size()), received);
}

TEST_F(ControlPathTest, ClosedConnectionEndsBeforeAnyAnswer)
{
    m_cloud.scriptFault({ { "path", "/public/vn-settings.json" }, { "close", true }, { "times", 1 } });
    auto c = client();
    std::string received;
    // Unlike drop, close ends the connection before any status line, so the receiver is never
    // called.
    const auto result = c.Get("/public/vn-settings.json", [&](const char* data, size_t length) {
        received.append(data, length);
        return true;
    });
    EXPECT_FALSE(result);
    EXPECT_TRUE(received.empty());
    // The times 1 fault has been used up, so a new client's request is answered normally.
    const auto next = client().Get("/public/vn-settings.json");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->status, 200);
}

TEST_F(ControlPathTest, StallDelaysTheAnswerAndClearingFaultsReleasesIt)
{
    // Because of times 1, only this request stalls. It still gets 200, but no sooner than 300 ms
    // after it was sent.
    m_cloud.scriptFault({ { "path", "/public/vn-settings.json" }, { "stallMs", 300 }, { "times", 1 } });
    auto c = client();
    const auto start = std::chrono::steady_clock::now();
    const auto stalled = c.Get("/public/vn-settings.json");
    ASSERT_TRUE(stalled);
    EXPECT_EQ(stalled->status, 200);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));

    // A client whose time-out is shorter than the stall sees no answer.
    m_cloud.scriptFault({ { "path", "/public/vn-settings.json" }, { "stallMs", 60000 } });
    httplib::Client impatient("127.0.0.1", m_cloud.port());
    // A read time-out of 0 s plus 200000 µs is 200 ms, far below the 60000 ms stall.
    impatient.set_read_timeout(0, 200000);
    EXPECT_FALSE(impatient.Get("/public/vn-settings.json"));
    // The 60 s stall has no times limit, so it is cleared here rather than left matching the path.
    m_cloud.clearFaults();
}

TEST_F(ControlPathTest, RequestLogKeepsHeadersAndBodiesAndResetClearsIt)
{
    auto c = client();
    // The token is not a real one, so the logs route answers 401. The log still records the
    // request together with that status.
    c.Post("/api/v1/logs", httplib::Headers { { "X-User-Token", "not-a-token" } }, R"({"index":"app-logs"})",
        "application/json");
    // Asked for "/api/", the log returns just this POST, with its headers and body kept exactly as
    // sent.
    const Json requests = m_cloud.receivedRequests("/api/");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["method"], "POST");
    EXPECT_EQ(requests[0]["headers"]["X-User-Token"], "not-a-token");
    EXPECT_EQ(requests[0]["body"], R"({"index":"app-logs"})");
    EXPECT_EQ(requests[0]["status"], 401);
    // After reset, even the unfiltered query returns nothing.
    m_cloud.reset();
    EXPECT_TRUE(m_cloud.receivedRequests().empty());
}

TEST_F(ControlPathTest, MalformedFaultDescriptionsAreRefused)
{
    // In order: no fields, a path without a leading slash, a path with nothing to do, a status
    // outside the HTTP range, a status given as text, and a negative stall.
    const std::vector<Json> bad = {
        Json::object(),
        { { "path", "no-slash" }, { "status", 500 } },
        { { "path", "/x" } },
        { { "path", "/x" }, { "status", 42 } },
        { { "path", "/x" }, { "status", "500" } },
        { { "path", "/x" }, { "stallMs", -1 } },
    };
    auto c = client();
    for (const auto& fault : bad) {
        SCOPED_TRACE(fault.dump());
        // Posted straight to the control route instead of through scriptFault, so the test reads
        // the refusal status itself.
        const auto result = c.Post("/__control/faults", fault.dump(), "application/json");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400);
    }
    // Text that is not JSON at all is refused with the same 400.
    const auto notJson = c.Post("/__control/faults", "{", "application/json");
    ASSERT_TRUE(notJson);
    EXPECT_EQ(notJson->status, 400);
}

TEST_F(ControlPathTest, FlavourConfigurationPointsAtThisProcess)
{
    for (const char* flavor : { "GlobalDev", "ChinaDev" }) {
        QFile file(m_cloud.flavorConfigPath(QString::fromLatin1(flavor)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        EXPECT_FALSE(text.contains("127.0.0.1:47800"));
        EXPECT_TRUE(text.contains(m_cloud.baseUrl().toUtf8() + "/api"));
    }
}

} // namespace
