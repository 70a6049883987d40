// A request whose connection closes before any answer must not be sent again by the transport: a
// resent POST makes the service create a second workflow, activity record or report.

#include "tests/app/services/api/localcloud_suite.h"

#include "app/services/api/restful_workflow_api.h"
#include "platform/cloud/http_exchange.h"
#include "tests/support/await_task.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QTest>

#include <functional>

using vandrel::test_support::awaitTask;
using vandrel::test_support::kHangMs;

namespace vandrel::rest_test {
namespace {

using namespace services;
using platform::cloud::sendHttp;
using platform::cloud::sendHttpStream;

class DroppedConnectionTest : public LocalcloudSuite { };

InitializeWorkflowParams workflowParams()
{
    InitializeWorkflowParams params;
    params.group = QStringLiteral("ws-general");
    params.organization = QStringLiteral("org-localcloud");
    params.title = QStringLiteral("Changing a filter");
    params.userToken = QStringLiteral("token");
    params.video = QStringLiteral("https://storage.example.test/v.mp4");
    return params;
}

// Sends one request to the path; true when an answer arrived.
using Sender = std::function<QCoro::Task<bool>()>;

struct Case {
    const char* name;
    QString path;
    bool warmConnection;
};

TEST_F(DroppedConnectionTest, ARequestWithABodyIsSentOnceAndEndsInFailure)
{
    const std::vector<Case> cases = {
        { "workflow creation", QStringLiteral("/api/v1/workflows/initialize"), false },
        { "workflow creation on a kept-alive connection", QStringLiteral("/api/v1/workflows/initialize"), true },
        { "cloud POST", QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:signUp"), false },
        { "cloud POST on a kept-alive connection", QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:signUp"),
            true },
        { "streamed upload", QStringLiteral("/oss/bucket/a.mp4"), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud().reset();
        RestfulWorkflowApi workflows(config());
        QNetworkAccessManager network;
        QBuffer file;
        file.setData(QByteArray(64 * 1024, 'v'));
        const QUrl url(cloud().baseUrl() + c.path);
        Sender send;
        if (c.path.startsWith(QLatin1String("/api"))) {
            send = [&]() -> QCoro::Task<bool> {
                co_return (co_await workflows.initializeWorkflow(workflowParams())).has_value();
            };
        } else if (c.path.startsWith(QLatin1String("/oss"))) {
            send = [&]() -> QCoro::Task<bool> {
                file.open(QIODevice::ReadOnly);
                const auto response = co_await sendHttpStream(network, QNetworkRequest(url), "PUT", &file);
                file.close();
                co_return response.answered();
            };
        } else {
            send = [&]() -> QCoro::Task<bool> {
                QNetworkRequest request(url);
                request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
                co_return (co_await sendHttp(network, request, "POST", R"({"returnSecureToken":true})")).answered();
            };
        }
        const Json answer = Json { { "path", c.path.toStdString() }, { "status", 200 },
            { "body", Json { { "success", true }, { "item", Json { { "id", "wf-1" } } } } } };
        if (c.warmConnection) {
            fault(answer);
            ASSERT_TRUE(awaitTask(send(), "the warm-up request"));
            cloud().clearFaults();
            cloud().clearRequests();
        }
        Json dropped = { { "path", c.path.toStdString() }, { "close", true }, { "times", 1 } };
        fault(dropped);
        fault(answer);

        EXPECT_FALSE(awaitTask(send(), "the dropped request"));
        EXPECT_EQ(cloud().receivedRequests(c.path).size(), 1u);
    }
}

// The other side of sending once: a request with a body never rides a kept-alive connection, which the
// service may let go just as the request starts, and the request would then fail without having
// reached it. It gets a connection of its own; a GET may reuse one.
TEST_F(DroppedConnectionTest, ARequestWithABodyGoesOverAConnectionOfItsOwn)
{
    cloud().reset();
    QNetworkAccessManager network;
    const QUrl url(cloud().baseUrl() + QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:signUp"));
    fault(Json { { "path", url.path().toStdString() }, { "status", 200 }, { "body", Json::object() } });
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    for (const char* verb : { "GET", "GET", "POST", "POST" }) {
        const QByteArray body = QByteArray(verb) == "POST" ? R"({"returnSecureToken":true})" : QByteArray();
        ASSERT_TRUE(awaitTask(sendHttp(network, request, verb, body), verb).answered());
    }
    const Json requests = cloud().receivedRequests(url.path());
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[1]["remotePort"], requests[0]["remotePort"]);
    EXPECT_NE(requests[2]["remotePort"], requests[1]["remotePort"]);
    EXPECT_NE(requests[3]["remotePort"], requests[2]["remotePort"]);
}

// A client that goes away takes its requests with it: whoever awaited one is never resumed, because
// the caller is typically a member coroutine of that client's owner, which has gone too.
TEST_F(DroppedConnectionTest, AClientThatGoesAwayTakesItsRequestsWithIt)
{
    const std::vector<const char*> verbs = { "GET", "POST", "PUT streamed" };
    for (const QByteArray verb : verbs) {
        SCOPED_TRACE(verb.toStdString());
        cloud().reset();
        const QString path = QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:lookup");
        fault(Json {
            { "path", path.toStdString() }, { "status", 200 }, { "body", Json::object() }, { "stallMs", 600000 } });
        auto network = std::make_unique<QNetworkAccessManager>();
        QBuffer file;
        file.setData(QByteArray(1024, 'v'));
        file.open(QIODevice::ReadOnly);
        bool resumed = false;
        auto send = [](QNetworkAccessManager& manager, QByteArray verb, QUrl url, QBuffer* body,
                        bool* resumed) -> QCoro::Task<void> {
            if (verb.startsWith("PUT")) {
                co_await sendHttpStream(manager, QNetworkRequest(url), "PUT", body);
            } else {
                co_await sendHttp(manager, QNetworkRequest(url), verb, verb == "POST" ? "{}" : QByteArray());
            }
            *resumed = true;
        };
        auto task = send(*network, verb, QUrl(cloud().baseUrl() + path), &file, &resumed);
        ASSERT_TRUE(QTest::qWaitFor([&] { return cloud().receivedRequests(path).size() == 1; }, kHangMs));

        network.reset();
        cloud().clearFaults();
        // Released, the request is answered. A client still holding it would be resumed by that answer
        // or by the reply's end, both through the event loop: a fresh client's request, sent once the
        // server has answered the released one and awaited to its end, marks that they had their turn.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto requests = cloud().receivedRequests(path);
                return requests.size() == 1 && requests[0].contains("status");
            },
            kHangMs));
        QNetworkAccessManager fresh;
        const auto answer
            = awaitTask(sendHttp(fresh, QNetworkRequest(QUrl(cloud().baseUrl() + QStringLiteral("/__control/seed"))),
                            "GET", QByteArray()),
                "a request after the released one");
        EXPECT_EQ(answer.status, 200);
        EXPECT_FALSE(resumed);
    }
}

} // namespace
} // namespace vandrel::rest_test
