// The single-sign-on screen under the orders in which its window's events, the user's close and
// the network's answers can arrive, and its two requests when their owner goes mid-way.

#include "app/plugins/sso_bridge/api_service.h"
#include "app/plugins/sso_bridge/sso_bridge_state.h"
#include "tests/app/plugins/sso_bridge/fake_web_view_window.h"
#include "tests/support/await_task.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace vandrel::app_plugins;
using vandrel::sso_tests::FakeWebViewWindow;
using vandrel::test_support::awaitTask;

namespace {

const QString kBase = QStringLiteral("http://127.0.0.1:9");
const QUrl kRelay(kBase + QStringLiteral("/authing/interaction/federation/relayLoginState"));
const QString kRelayBody
    = QStringLiteral(R"(<script>postMessage({"code":200,"data":{"token":"a.b.c"}}, "*")</script>)");

QString jwt(const QByteArray& claims)
{
    const auto part = [](const QByteArray& text) {
        return QString::fromLatin1(text.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return part(R"({"alg":"RS256","typ":"JWT"})") + QLatin1Char('.') + part(claims) + QStringLiteral(".c2ln");
}

QUrl redirect(const QString& fragment)
{
    return QUrl(kBase + QStringLiteral("/__/auth/handler#") + fragment);
}

// One screen in login-URL mode on a window the test drives step by step.
class Screen {
public:
    explicit Screen(const QString& loginUrl)
    {
        SsoBridgeSettings settings;
        settings.devRedirectUri = QUrl(kBase + QStringLiteral("/__/auth/handler"));
        settings.prodRedirectUri = settings.devRedirectUri;
        settings.relayDomain = QStringLiteral("127.0.0.1");
        state = std::make_unique<SsoBridgeState>(SsoBridgeRequest { std::nullopt, loginUrl, true }, settings,
            [this]() -> std::unique_ptr<vandrel::platform::WebViewWindow> {
                auto made = std::make_unique<FakeWebViewWindow>();
                view = made.get();
                closedSpy = std::make_unique<QSignalSpy>(made.get(), &vandrel::platform::WebViewWindow::closed);
                return made;
            });
        QObject::connect(state.get(), &SsoBridgeState::finished,
            [this](const SsoBridgeResult& result) { results.push_back(result); });
        state->start();
    }

    // The screen has its result and its window has closed: from here on nothing can arrive.
    bool settle()
    {
        return QTest::qWaitFor([this] { return !results.empty() && closedSpy && !closedSpy->isEmpty(); }, 10000);
    }

    std::unique_ptr<SsoBridgeState> state;
    QPointer<FakeWebViewWindow> view;
    std::unique_ptr<QSignalSpy> closedSpy;
    std::vector<SsoBridgeResult> results;
};

enum class Event {
    relayRequested,
    relayLoaded,
    relayFailed,
    redirectAnswered,
    redirectRefused,
    windowClosed,
    closePressed
};

void fire(Screen& screen, Event event)
{
    FakeWebViewWindow& view = *screen.view;
    switch (event) {
    case Event::relayRequested:
        view.request(kRelay);
        break;
    case Event::relayLoaded:
        view.body = kRelayBody;
        view.loaded(kRelay, true);
        break;
    case Event::relayFailed:
        view.loaded(kRelay, false);
        break;
    case Event::redirectAnswered:
        view.request(redirect(QStringLiteral("id_token=") + jwt(R"({"sub":"u1"})")));
        break;
    case Event::redirectRefused:
        view.request(redirect(QStringLiteral("error=access_denied")));
        break;
    case Event::windowClosed:
        // The user closes the window; the screen hears of it from the event loop.
        view.close();
        EXPECT_TRUE(QTest::qWaitFor([&screen] { return !screen.closedSpy->isEmpty(); }, 10000));
        break;
    case Event::closePressed:
        screen.state->closePressed();
        break;
    }
}

TEST(SsoBridgeOrder, WindowClosedOrClosePressedWhileTheRelayPageLoadsOrAfterARedirectEndsTheScreenOnce)
{
    using E = Event;
    struct Case {
        const char* name;
        std::vector<Event> events;
        bool credential;
    };
    const Case cases[] = {
        { "window closed while the relay page loads", { E::relayRequested, E::windowClosed }, false },
        { "close pressed while the relay page loads", { E::relayRequested, E::closePressed }, false },
        { "close pressed twice", { E::closePressed, E::closePressed }, false },
        { "relay page loaded", { E::relayRequested, E::relayLoaded }, true },
        { "relay page loaded, then the window closed", { E::relayRequested, E::relayLoaded, E::windowClosed }, true },
        { "relay page loaded after the window closed", { E::relayRequested, E::windowClosed, E::relayLoaded }, false },
        { "relay page failed to load", { E::relayRequested, E::relayFailed }, false },
        { "redirect after the relay was requested", { E::relayRequested, E::redirectAnswered }, true },
        { "refusal after the relay was requested", { E::relayRequested, E::redirectRefused }, false },
        { "relay loaded after a redirect", { E::redirectAnswered, E::relayRequested, E::relayLoaded }, true },
        { "refusal, then the relay page", { E::redirectRefused, E::relayRequested, E::relayLoaded }, false },
        { "redirect, then close pressed", { E::redirectAnswered, E::closePressed }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The identity service's login URL carries no state of its own.
        Screen screen(kBase + QStringLiteral("/authing/oidc-federation/login?identifier=x"));
        ASSERT_TRUE(screen.view);
        for (const Event event : c.events) {
            fire(screen, event);
        }
        ASSERT_TRUE(screen.settle()) << "the screen did not end";
        ASSERT_EQ(screen.results.size(), 1u);
        EXPECT_EQ(screen.results.front().credential.has_value(), c.credential);
        EXPECT_TRUE(screen.state->isFinished());
    }
}

TEST(SsoBridgeOrder, ImplicitLoginUrlWithoutAStateSignsInAndRefusesAnAnswerThatCarriesOne)
{
    struct Case {
        const char* name;
        QString loginUrl;
        QString answer;
        bool credential;
    };
    const QString token = jwt(R"({"sub":"u1"})");
    const QString login = kBase + QStringLiteral("/oidc/authorize?client_id=c&response_type=id_token");
    const Case cases[] = {
        { "no state sent, none answered", login, QStringLiteral("id_token=") + token, true },
        { "no state sent, one answered", login, QStringLiteral("id_token=") + token + QStringLiteral("&state=x"),
            false },
        { "state sent, another answered", login + QStringLiteral("&state=s1"),
            QStringLiteral("id_token=") + token + QStringLiteral("&state=s2"), false },
        { "state sent, none answered", login + QStringLiteral("&state=s1"), QStringLiteral("id_token=") + token,
            false },
        { "state sent and answered", login + QStringLiteral("&state=s1"),
            QStringLiteral("id_token=") + token + QStringLiteral("&state=s1"), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Screen screen(c.loginUrl);
        ASSERT_TRUE(screen.view);
        screen.view->request(redirect(c.answer));
        ASSERT_TRUE(screen.settle());
        ASSERT_EQ(screen.results.size(), 1u);
        EXPECT_EQ(screen.results.front().credential.has_value(), c.credential);
    }
}

// A peer that takes the connection and never answers, so a request stays in flight.
class SilentPeer {
public:
    SilentPeer()
    {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (auto* socket = server.nextPendingConnection()) {
                sockets.push_back(socket);
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }

    QTcpServer server;
    std::vector<QTcpSocket*> sockets;
};

TEST(SsoBridgeOrder, ARequestWhoseOwnerGoesBeforeTheAnswerEndsWithNothing)
{
    struct Case {
        const char* name;
        std::function<QCoro::Task<bool>(ApiService&, const QString&)> send;
    };
    const Case cases[] = {
        { "discovery",
            [](ApiService& api, const QString& url) -> QCoro::Task<bool> {
                co_return (co_await api.getOpenIdConfig(url)).has_value();
            } },
        { "token exchange",
            [](ApiService& api, const QString& url) -> QCoro::Task<bool> {
                std::vector<std::pair<QString, QString>> fields { { QStringLiteral("code"), QStringLiteral("c") } };
                co_return (co_await api.postToTokenEndpoint(url + QStringLiteral("/token"), std::move(fields)))
                    .has_value();
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SilentPeer peer;
        auto api = std::make_unique<ApiService>();
        auto sent = c.send(*api, peer.url());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !peer.sockets.empty(); }, 10000)) << "the request was not sent";
        // The screen goes, and its manager with the reply in flight.
        api.reset();
        EXPECT_FALSE(awaitTask(std::move(sent), c.name));
    }
}

} // namespace
