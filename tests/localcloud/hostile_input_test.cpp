// What an outsider can send localcloud without an account: bodies nested deeper than anything a
// client sends, bodies far beyond the limit (announced or sent in chunks, forms among them), bodies
// sent a few bytes at a time, and connections that are opened and left idle.

#include "tests/localcloud/localcloud_client.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using vandrel::test_support::LocalcloudProcess;

namespace {

// A plain TCP connection to localcloud, for what an HTTP client would not send.
class RawConnection {
public:
    explicit RawConnection(quint16 port)
        : m_socket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = m_socket >= 0 && ::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection()
    {
        if (m_socket >= 0) {
            ::close(m_socket);
        }
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return m_connected; }
    bool send(const std::string& bytes) { return ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) >= 0; }
    // What arrives within the time-out, up to the end of the headers.
    std::string receiveHead(int seconds)
    {
        timeval timeout { seconds, 0 };
        ::setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        std::string received;
        char buffer[4096];
        while (received.find("\r\n\r\n") == std::string::npos) {
            const auto count = ::recv(m_socket, buffer, sizeof buffer, 0);
            if (count <= 0) {
                break;
            }
            received.append(buffer, static_cast<std::size_t>(count));
        }
        return received;
    }

    // Sends the bytes again and again until the total is reached or a send fails; the bytes sent
    // and the error of the failed send (0 when all went out).
    std::pair<std::size_t, int> sendUntilRefused(std::size_t total, const std::string& bytes)
    {
        timeval timeout { 20, 0 };
        ::setsockopt(m_socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        std::size_t sent = 0;
        while (sent < total) {
            const auto count = ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (count < 0) {
                return { sent, errno };
            }
            sent += static_cast<std::size_t>(count);
        }
        return { sent, 0 };
    }

private:
    int m_socket;
    bool m_connected = false;
};

class HostileInputTest : public ::testing::Test {
protected:
    // localcloud still answers an ordinary request.
    bool stillServes()
    {
        return m_client.send("GET", "/public/api/v1/app/update/latest").status != 0
            || m_client.send("GET", "/").status != 0;
    }

    LocalcloudProcess m_cloud;
    LocalcloudClient m_client { m_cloud };
};

TEST_F(HostileInputTest, DeepNestingIsABadRequestNotACrash)
{
    constexpr int kLevels = 100000;
    const struct {
        const char* name;
        std::string path;
        std::string body;
    } cases[] = {
        { "arrays, to the unauthenticated log", "/api/v1/logs", std::string(kLevels, '[') + std::string(kLevels, ']') },
        { "objects, to the unauthenticated log", "/api/v1/logs",
            [] {
                std::string body;
                for (int i = 0; i < kLevels; ++i) {
                    body += "{\"a\":";
                }
                return body + "1" + std::string(kLevels, '}');
            }() },
        { "arrays, to the sign-in", "/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword?key=k",
            "{\"email\":" + std::string(kLevels, '[') + std::string(kLevels, ']') + "}" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reply = m_client.send("POST", c.path, c.body);
        EXPECT_EQ(reply.status, 400) << reply.body;
        ASSERT_TRUE(stillServes());
    }
    // Nesting a client really sends still passes the check.
    std::string nested = "{\"index\":\"logs\",\"body\":{\"level\":\"error\",\"message\":\"m\",\"device\":\"d\","
                         "\"location\":\"l\",\"type\":\"t\",\"extra\":[[[[[[[[1]]]]]]]]}}";
    EXPECT_EQ(m_client.send("POST", "/api/v1/logs", nested).status, 200);
}

TEST_F(HostileInputTest, AnAnnouncedOversizeBodyIsRefusedBeforeItIsSentAndNeverRead)
{
    RawConnection connection(m_cloud.port());
    ASSERT_TRUE(connection.connected());
    // 400 MiB announced, not a byte of it sent: the answer must not wait for it.
    ASSERT_TRUE(connection.send("POST /api/v1/logs HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                                "Content-Length: 419430400\r\n\r\n"));
    const auto head = connection.receiveHead(10);
    EXPECT_EQ(head.substr(0, 12), "HTTP/1.1 413") << head;
    EXPECT_NE(head.find("Connection: close"), std::string::npos) << head;

    // The client sends its body all the same: the server has closed the connection, so the sends
    // fail long before the announced size, instead of the server reading and holding all of it.
    constexpr std::size_t kEnough = 64u << 20;
    const auto [sent, error] = connection.sendUntilRefused(kEnough, std::string(1u << 20, 'x'));
    EXPECT_LT(sent, kEnough) << "the server read " << sent << " bytes of a refused body";
    EXPECT_TRUE(error == EPIPE || error == ECONNRESET) << "send failed with " << std::strerror(error);
    ASSERT_TRUE(stillServes());
}

std::string chunk(const std::string& data)
{
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return size + data + "\r\n";
}

std::string chunkedPost(const std::string& contentType)
{
    return "POST /api/v1/logs HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + contentType
        + "\r\nTransfer-Encoding: chunked\r\n\r\n";
}

const std::string kFormType = "multipart/form-data; boundary=XyZ";

std::string repeated(const std::string& unit, std::size_t atLeast)
{
    std::string text;
    while (text.size() < atLeast) {
        text += unit;
    }
    return text;
}

// Bodies in chunks, their size announced nowhere. Past the limit the server must stop reading and
// close the connection, so that the client's sends fail long before the end, instead of the server
// reading all of it before it answers; a form counts whole, not only its parts' contents.
TEST_F(HostileInputTest, AChunkedBodyIsReadOnlyUpToTheLimit)
{
    const std::string mebibyte(1u << 20, 'x');
    const std::string field = "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n";
    const struct {
        const char* name;
        std::string contentType;
        // Sent once, then `more` again and again.
        std::string opening;
        std::string more;
    } cases[] = {
        { "JSON", "application/json", "", mebibyte },
        { "a form's part", kFormType, field + "\r\n", mebibyte },
        { "a form's header lines", kFormType, field, repeated("X-Pad: " + std::string(1000, 'y') + "\r\n", 1u << 20) },
        { "empty parts of a form", kFormType, "", repeated(field + "\r\n\r\n", 1u << 20) },
        { "text after a form's end", kFormType, field + "\r\nv\r\n--XyZ--\r\n", mebibyte },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(m_cloud.port());
        ASSERT_TRUE(connection.connected());
        ASSERT_TRUE(connection.send(chunkedPost(c.contentType) + (c.opening.empty() ? "" : chunk(c.opening))));
        constexpr std::size_t kEnough = 64u << 20;
        const auto [sent, error] = connection.sendUntilRefused(kEnough, chunk(c.more));
        EXPECT_LT(sent, kEnough) << "the server read " << sent << " bytes of a refused body";
        EXPECT_TRUE(error == EPIPE || error == ECONNRESET) << "send failed with " << std::strerror(error);
        ASSERT_TRUE(stillServes());
    }
}

// Small bodies in chunks are read whole and handed to the route, a form with its type as sent.
TEST_F(HostileInputTest, ASmallChunkedBodyReachesItsRoute)
{
    const std::string entry = R"({"index":"logs","body":{"level":"error","message":"m","device":"d",)"
                              R"("location":"l","type":"t"}})";
    const std::string form
        = "--XyZ\r\nContent-Disposition: form-data; name=\"entry\"\r\n\r\n" + entry + "\r\n--XyZ--\r\n";
    const struct {
        const char* name;
        std::string contentType;
        std::string body;
        // The route's own answer: it takes JSON only.
        std::string status;
    } cases[] = {
        { "JSON", "application/json", entry, "HTTP/1.1 200" },
        { "form", kFormType, form, "HTTP/1.1 400" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_cloud.clearRequests();
        RawConnection connection(m_cloud.port());
        ASSERT_TRUE(connection.connected());
        const std::string half = c.body.substr(0, c.body.size() / 2);
        ASSERT_TRUE(connection.send(
            chunkedPost(c.contentType) + chunk(half) + chunk(c.body.substr(half.size())) + "0\r\n\r\n"));
        const auto answer = connection.receiveHead(10);
        EXPECT_EQ(answer.substr(0, 12), c.status) << answer;
        EXPECT_EQ(answer.find("Connection: close"), std::string::npos) << answer;
        const auto received = m_cloud.receivedRequests("/api/v1/logs");
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0]["headers"]["Content-Type"], c.contentType);
        EXPECT_EQ(received[0]["body"], c.body);
    }
}

// Each connection that trickles a body in holds one of the server's workers; enough of them must not
// keep a plain request waiting for ever. They send a few bytes before the read time-out each time,
// so only a deadline on the body as a whole ends them.
TEST_F(HostileInputTest, SlowBodiesDoNotKeepOthersWaiting)
{
    // More than the server has workers.
    constexpr int kSlowSenders = 140;
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < kSlowSenders; ++i) {
        slow.push_back(std::make_unique<RawConnection>(m_cloud.port()));
        ASSERT_TRUE(slow.back()->connected());
        ASSERT_TRUE(slow.back()->send("POST /api/v1/logs HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                      "Content-Type: application/json\r\nContent-Length: 1000000\r\n\r\n"));
    }
    std::mutex mutex;
    std::condition_variable answer;
    bool answered = false;
    std::thread trickle([&] {
        std::unique_lock lock(mutex);
        // Bounded, so that the senders stop by themselves should the answer never come; they stop at
        // once when it comes.
        for (int round = 0; round < 120 && !answered; ++round) {
            for (auto& connection : slow) {
                connection->send(std::string(16, 'x'));
            }
            // The attack's pace, just under the server's read time-out; the answer ends it.
            answer.wait_for(lock, std::chrono::milliseconds(1500), [&] { return answered; });
        }
    });
    // Accepted after every slow connection, so it waits behind them for a worker.
    RawConnection plain(m_cloud.port());
    ASSERT_TRUE(plain.connected());
    ASSERT_TRUE(plain.send("GET /__control/seed HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    const auto head = plain.receiveHead(150);
    {
        const std::lock_guard guard(mutex);
        answered = true;
    }
    answer.notify_all();
    trickle.join();
    EXPECT_EQ(head.substr(0, 12), "HTTP/1.1 200") << head;
}

TEST_F(HostileInputTest, IdleConnectionsDoNotKeepOthersWaiting)
{
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 500; ++i) {
        idle.push_back(std::make_unique<RawConnection>(m_cloud.port()));
        ASSERT_TRUE(idle.back()->connected());
    }
    // The client gives up after 10 s, as the application's requests would long before 27.
    const auto reply = m_client.postJson("/api/v1/logs",
        { { "index", "logs" },
            { "body",
                { { "level", "error" }, { "message", "m" }, { "device", "d" }, { "location", "l" },
                    { "type", "t" } } } });
    EXPECT_EQ(reply.status, 200) << reply.body;
}

} // namespace
