/*
 * Drives SsoBridgeState through a fake web view window against a local cloud process: the code
 * flow from discovery to token exchange, the implicit flow from a given login URL, and the relay
 * page. SsoBridgeStateTest::start builds a state whose window factory records the fake window and
 * a spy on its closed signal, connects finished to m_results, then starts it. waitForLaunch waits
 * for the window to open a URL or for an early result. Tests sign in at the cloud over real HTTP
 * with signInAtProvider, hand the redirect to the window's navigate, and onlyResult checks for one
 * result and a heard close. The cloud is reset before each test and between table cases, and
 * scriptFault makes its endpoints stall or answer as told.
 */
#include "app/plugins/sso_bridge/sso_bridge_state.h"
#include "tests/app/plugins/sso_bridge/fake_web_view_window.h"
#include "tests/support/await_task.h"
#include "tests/support/localcloud_process.h"

#include <QCoroNetworkReply>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using vandrel::test_support::awaitTask;

using namespace vandrel::app_plugins;
using vandrel::sso_tests::FakeWebViewWindow;
using vandrel::test_support::LocalcloudProcess;
using Json = nlohmann::ordered_json;

namespace {

// One process shared by every test in this file, constructed on the first call; tests reset it
// rather than make a new one.
LocalcloudProcess& cloud()
{
    static LocalcloudProcess process;
    return process;
}

// Returns one query parameter fully decoded; for "...&state=ab%2Bc", param(url, "state") gives
// "ab+c".
QString param(const QUrl& url, const char* name)
{
    return QUrlQuery(url.query(QUrl::FullyEncoded)).queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
}

// Same shape as the other test files' token builder, but claims come as ordered JSON, so dump()
// keeps the claims in the order they were written.
QString jwt(const Json& claims)
{
    const auto part = [](const std::string& text) {
        return QString::fromLatin1(
            QByteArray::fromStdString(text).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return part(R"({"alg":"RS256","typ":"JWT"})") + QLatin1Char('.') + part(claims.dump()) + QStringLiteral(".c2ln");
}

struct HttpAnswer {
    int status = 0;
    QUrl location;
    QByteArray body;
};

// Sends a GET, or a form POST when form is non-null; the default {} is a null array, so an empty
// but non-null form would still POST. Redirects are not followed, so a 302 comes back with its
// Location for the caller.
HttpAnswer request(const QUrl& url, const QByteArray& form = {})
{
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply;
    if (form.isNull()) {
        reply.reset(network.get(request));
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        reply.reset(network.post(request, form));
    }
    // Blocks on the reply; reply is declared after network, so it is destroyed first.
    awaitTask(qCoro(reply.get()).waitForFinished(), "waitForFinished");
    return { reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
        QUrl(QString::fromUtf8(reply->rawHeader("Location"))), reply->readAll() };
}

// What the provider's login form sends when the user signs in: the request's own parameters
// and the account's e-mail and password.
QUrl signInAtProvider(const QUrl& loginUrl, const QString& action)
{
    // The form starts from the login URL's own query, so the request's parameters go back to the
    // provider unchanged alongside the e-mail and password.
    QUrlQuery form(loginUrl.query(QUrl::FullyEncoded));
    form.addQueryItem(QStringLiteral("email"), cloud().ssoUser().email);
    form.addQueryItem(QStringLiteral("password"), cloud().ssoUser().password);
    const HttpAnswer answer = request(QUrl(cloud().baseUrl() + action), form.query(QUrl::FullyEncoded).toUtf8());
    // A successful sign-in redirects; the Location is the handler address carrying the code or
    // token, which the test then hands to the window.
    EXPECT_EQ(answer.status, 302) << answer.body.toStdString();
    return answer.location;
}

class SsoBridgeStateTest : public ::testing::Test {
public:
    // Scripted faults and recorded requests would otherwise carry over from the previous test.
    void SetUp() override { cloud().reset(); }

    // Only the dev redirect points at the cloud; every redirect these tests send uses that
    // address.
    SsoBridgeSettings settings() const
    {
        SsoBridgeSettings settings;
        settings.devRedirectUri = QUrl(cloud().baseUrl() + QStringLiteral("/__/auth/handler"));
        settings.prodRedirectUri = QUrl(QStringLiteral("https://prod.vandrel.example/__/auth/handler"));
        settings.relayDomain = QStringLiteral("127.0.0.1");
        return settings;
    }

    // Code grant, with an issuer that ends in "/"; the discovery test checks that this slash is
    // not doubled.
    static OpenIdProvider localProvider()
    {
        return { OpenIdGrantType::code, cloud().baseUrl() + QStringLiteral("/oidc/"),
            QStringLiteral("localcloud-code-client"), QStringLiteral("localcloud-code-secret") };
    }

    void start(SsoBridgeRequest request, std::optional<SsoBridgeSettings> given = std::nullopt,
        std::chrono::milliseconds timeout = std::chrono::milliseconds(30000))
    {
        // Cleared first so a spy left from an earlier window cannot satisfy windowCloseHeard() for
        // this one.
        m_closed.reset();
        m_state = std::make_unique<SsoBridgeState>(
            std::move(request), given.value_or(settings()),
            [this]() -> std::unique_ptr<vandrel::platform::WebViewWindow> {
                auto view = std::make_unique<FakeWebViewWindow>();
                m_view = view.get();
                m_closed = std::make_unique<QSignalSpy>(view.get(), &vandrel::platform::WebViewWindow::closed);
                return view;
            },
            timeout);
        QObject::connect(m_state.get(), &SsoBridgeState::finished,
            [this](const SsoBridgeResult& result) { m_results.push_back(result); });
        m_state->start();
    }

    void startCodeFlow() { start(SsoBridgeRequest { localProvider(), std::nullopt, true }); }

    bool waitForLaunch()
    {
        // Also returns true on a result without a window, as when discovery fails before any
        // window opens.
        return QTest::qWaitFor([this] { return (m_view && !m_view->launched.isEmpty()) || !m_results.empty(); });
    }

    QUrl redirect(const QString& query) const
    {
        // Code-flow answers arrive in the query, unlike the fragment answers of the implicit
        // cases.
        return QUrl(cloud().baseUrl() + QStringLiteral("/__/auth/handler?") + query);
    }

    // The window's close has been heard: a closed window sends nothing more.
    bool windowCloseHeard() const
    {
        return QTest::qWaitFor([this] { return m_closed && !m_closed->isEmpty(); }, 10000);
    }

    // Exactly one result, and nothing more arrives afterwards: once the screen has its result it
    // closes its window, and after that close has been heard nothing is left that could answer.
    SsoBridgeResult onlyResult()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !m_results.empty(); }, 10000));
        // When no window was ever made there is no close to wait for.
        if (m_view || m_closed) {
            EXPECT_TRUE(windowCloseHeard());
        }
        EXPECT_EQ(m_results.size(), 1u);
        // A placeholder error result lets the caller go on when none arrived; the failed
        // expectation above already reports it.
        return m_results.empty() ? SsoBridgeResult::error() : m_results.front();
    }

    std::unique_ptr<SsoBridgeState> m_state;
    QPointer<FakeWebViewWindow> m_view;
    std::unique_ptr<QSignalSpy> m_closed;
    std::vector<SsoBridgeResult> m_results;
};

TEST_F(SsoBridgeStateTest, CodeFlowYieldsTheProvidersTokensOnceWhateverArrivesLater)
{
    startCodeFlow();
    ASSERT_TRUE(waitForLaunch());
    const QUrl loginUrl = m_view->launched;
    EXPECT_TRUE(loginUrl.toString().startsWith(
        cloud().baseUrl() + QStringLiteral("/oidc/authorize?response_type=code&client_id=")));
    // Scope is sent as "openid profile email", form-encoded with "+".
    EXPECT_TRUE(loginUrl.toString(QUrl::FullyEncoded).contains(QStringLiteral("&scope=openid+profile+email&")));
    EXPECT_EQ(param(loginUrl, "state").size(), 22);
    EXPECT_FALSE(param(loginUrl, "nonce").isEmpty());
    // This provider lists no PKCE method, so none is sent.
    EXPECT_TRUE(param(loginUrl, "code_challenge").isEmpty());

    const QUrl answer = signInAtProvider(loginUrl, QStringLiteral("/oidc/authorize"));
    // navigate() returning false shows the state refused to let the window load the redirect.
    EXPECT_FALSE(m_view->navigate(answer)) << "the redirect address must not load";
    const SsoBridgeResult result = onlyResult();
    ASSERT_TRUE(result.credential);
    EXPECT_FALSE(result.credential->idToken.isEmpty());
    EXPECT_TRUE(result.credential->accessToken);

    // The token request sent the code with the client's secret, form-encoded.
    const Json tokenRequests = cloud().receivedRequests(QStringLiteral("/oidc/token"));
    ASSERT_EQ(tokenRequests.size(), 1u);
    // The secret appears in the recorded request body, not only in a header.
    EXPECT_NE(
        tokenRequests[0]["body"].get<std::string>().find("client_secret=localcloud-code-secret"), std::string::npos);

    // A second redirect and the window closing change nothing.
    EXPECT_FALSE(m_view->navigate(answer));
    m_view->close();
    EXPECT_EQ(m_results.size(), 1u);
}

TEST_F(SsoBridgeStateTest, ALateTokenAnswerStillEndsTheScreenOnceAfterTheWindowHasGone)
{
    startCodeFlow();
    ASSERT_TRUE(waitForLaunch());
    const QUrl answer = signInAtProvider(m_view->launched, QStringLiteral("/oidc/authorize"));
    // The token endpoint stalls 600 ms once, so the exchange is still pending while the close and
    // second redirect arrive.
    cloud().scriptFault(Json { { "path", "/oidc/token" }, { "stallMs", 600 }, { "times", 1 } });
    m_view->navigate(answer);
    // While the exchange waits: the window closes and another redirect arrives.
    m_view->close();
    ASSERT_TRUE(windowCloseHeard());
    m_view->navigate(answer);
    const SsoBridgeResult result = onlyResult();
    // The pending exchange, not the close, decides the one result.
    EXPECT_TRUE(result.credential) << "the exchange that was under way decides the result";
}

TEST_F(SsoBridgeStateTest, EveryUnacceptableAnswerEndsOnceWithoutACredential)
{
    struct Case {
        const char* name;
        // Scripts the provider, then answers in the window; gets the login URL.
        std::function<void(SsoBridgeStateTest&, const QUrl&)> act;
        bool tokenRequestExpected;
    };
    // Builds an act that scripts the token endpoint to return a token with claims valid for this
    // request (issuer without the trailing slash, the client as audience, expiry 600 s ahead, the
    // login URL's nonce) after one change, then answers with code c1 and the real state.
    const auto craftedToken = [](const std::function<void(Json&)>& change) {
        return [change](SsoBridgeStateTest& t, const QUrl& login) {
            Json claims { { "iss", (cloud().baseUrl() + QStringLiteral("/oidc")).toStdString() },
                { "aud", "localcloud-code-client" }, { "sub", "u1" },
                { "exp", QDateTime::currentSecsSinceEpoch() + 600 }, { "nonce", param(login, "nonce").toStdString() } };
            change(claims);
            cloud().scriptFault(Json { { "path", "/oidc/token" }, { "status", 200 },
                { "body", Json { { "id_token", jwt(claims).toStdString() }, { "access_token", "a" } } },
                { "contentType", "application/json" } });
            t.m_view->navigate(t.redirect(QStringLiteral("code=c1&state=") + param(login, "state")));
        };
    };
    const Case cases[] = {
        { "wrong state",
            [](SsoBridgeStateTest& t, const QUrl& login) {
                // A genuine sign-in whose state value is replaced by "planted", so the code is
                // real but the state no longer matches; no token request must follow.
                t.m_view->navigate(t.redirect(signInAtProvider(login, QStringLiteral("/oidc/authorize"))
                                                  .query()
                                                  .replace(param(login, "state"), QStringLiteral("planted"))));
            },
            false },
        { "missing state",
            [](SsoBridgeStateTest& t, const QUrl& login) {
                const QUrl answer = signInAtProvider(login, QStringLiteral("/oidc/authorize"));
                // Only the real code is passed on, with the state dropped.
                t.m_view->navigate(t.redirect(QStringLiteral("code=") + param(answer, "code")));
            },
            false },
        { "provider refused",
            [](SsoBridgeStateTest& t, const QUrl& login) {
                t.m_view->navigate(t.redirect(QStringLiteral("error=access_denied&state=") + param(login, "state")));
            },
            false },
        { "redirect without code or token",
            [](SsoBridgeStateTest& t, const QUrl& login) {
                t.m_view->navigate(t.redirect(QStringLiteral("state=") + param(login, "state")));
            },
            false },
        { "look-alike redirect path",
            [](SsoBridgeStateTest& t, const QUrl& login) {
                // The path starts with the handler path but continues with ".evil/", so a prefix
                // match on the path must not count it as the redirect.
                t.m_view->navigate(QUrl(cloud().baseUrl() + QStringLiteral("/__/auth/handler.evil/?code=c&state=")
                    + param(login, "state")));
            },
            false },
        { "window closed before the redirect", [](SsoBridgeStateTest& t, const QUrl&) { t.m_view->close(); }, false },
        { "token endpoint 400",
            [](SsoBridgeStateTest& t, const QUrl& login) {
                cloud().scriptFault(Json {
                    { "path", "/oidc/token" }, { "status", 400 }, { "body", Json { { "error", "invalid_grant" } } } });
                // The code is arbitrary because the scripted 400 answers the exchange whatever is
                // sent.
                t.m_view->navigate(t.redirect(QStringLiteral("code=c1&state=") + param(login, "state")));
            },
            true },
        { "wrong nonce", craftedToken([](Json& c) { c["nonce"] = "planted"; }), true },
        { "no nonce", craftedToken([](Json& c) { c.erase("nonce"); }), true },
        { "another audience", craftedToken([](Json& c) { c["aud"] = "someone-else"; }), true },
        { "another issuer", craftedToken([](Json& c) { c["iss"] = "https://issuer.evil.example"; }), true },
        { "expired", craftedToken([](Json& c) { c["exp"] = QDateTime::currentSecsSinceEpoch() - 3600; }), true },
        { "not a JWT",
            [](SsoBridgeStateTest& t, const QUrl& login) {
                cloud().scriptFault(Json { { "path", "/oidc/token" }, { "status", 200 },
                    { "body", Json { { "id_token", "opaque" } } }, { "contentType", "application/json" } });
                t.m_view->navigate(t.redirect(QStringLiteral("code=c1&state=") + param(login, "state")));
            },
            true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts on a clean cloud and an empty result list, with a new flow and window.
        cloud().reset();
        m_results.clear();
        startCodeFlow();
        ASSERT_TRUE(waitForLaunch());
        c.act(*this, m_view->launched);
        const SsoBridgeResult result = onlyResult();
        EXPECT_FALSE(result.credential);
        // The token request count tells cases refused before the exchange from cases refused on
        // its answer.
        EXPECT_EQ(cloud().receivedRequests(QStringLiteral("/oidc/token")).size(), c.tokenRequestExpected ? 1u : 0u);
        // The window is either destroyed or closed by the time the result is in.
        EXPECT_TRUE(!m_view || m_view->isClosed);
    }
}

TEST_F(SsoBridgeStateTest, DiscoveryDecidesWhetherTheWindowOpensAndHowTheIssuerIsFetched)
{
    // A discovery document that gives only an authorization endpoint and offers only id_token
    // responses.
    cloud().scriptFault(Json { { "path", "/oidc/.well-known/openid-configuration" }, { "status", 200 },
        { "body",
            Json { { "authorization_endpoint", "http://127.0.0.1/authorize" },
                { "response_types_supported", Json::array({ "id_token" }) } } },
        { "contentType", "application/json" } });
    startCodeFlow();
    EXPECT_FALSE(onlyResult().credential);
    EXPECT_FALSE(m_view) << "no window without a usable discovery document";
    // The issuer's trailing "/" was not doubled.
    EXPECT_EQ(cloud().receivedRequests(QStringLiteral("/oidc/.well-known/openid-configuration")).size(), 1u);

    cloud().reset();
    m_results.clear();
    // A 3000 ms stall against a 300 ms time-out given to start.
    cloud().scriptFault(Json { { "path", "/oidc/.well-known/openid-configuration" }, { "stallMs", 3000 } });
    start(SsoBridgeRequest { localProvider(), std::nullopt, true }, std::nullopt, std::chrono::milliseconds(300));
    EXPECT_FALSE(onlyResult().credential) << "a stalled provider ends in the time-out";
}

TEST_F(SsoBridgeStateTest, ImplicitFlowChecksStateAndNonceOfTheLoginUrl)
{
    const QString loginUrl = cloud().baseUrl()
        + QStringLiteral(
            "/oidc/authorize?client_id=localcloud-implicit-client&response_type=id_token&scope=openid%20email"
            "&redirect_uri=")
        + QString::fromLatin1(QUrl::toPercentEncoding(cloud().baseUrl() + QStringLiteral("/__/auth/handler")))
        + QStringLiteral("&response_mode=form_post&state=st-1&nonce=no-1");
    start(SsoBridgeRequest { std::nullopt, loginUrl, true });
    ASSERT_TRUE(waitForLaunch());
    // The launched URL drops response_mode=form_post, keeping the remaining parameters with state
    // and nonce at the end.
    EXPECT_FALSE(m_view->launched.toString().contains(QStringLiteral("form_post")));
    EXPECT_TRUE(m_view->launched.toString().endsWith(QStringLiteral("&state=st-1&nonce=no-1")));
    const QUrl answer = signInAtProvider(m_view->launched, QStringLiteral("/oidc/authorize"));
    // Without form_post the provider answers in the fragment.
    EXPECT_TRUE(answer.hasFragment());
    EXPECT_FALSE(m_view->navigate(answer));
    const auto result = onlyResult();
    ASSERT_TRUE(result.credential);
    // An implicit answer carries an id token only, so no access token is expected, and the
    // credential carries no nonce.
    EXPECT_FALSE(result.credential->accessToken);
    EXPECT_FALSE(result.credential->nonce);

    struct Case {
        const char* name;
        QString fragment;
    };
    const QString tokenWithNonce
        = jwt(Json { { "nonce", "no-1" }, { "exp", QDateTime::currentSecsSinceEpoch() + 60 } });
    const Case cases[] = {
        { "state differs", QStringLiteral("id_token=") + tokenWithNonce + QStringLiteral("&state=st-2") },
        { "state missing", QStringLiteral("id_token=") + tokenWithNonce },
        { "nonce differs",
            QStringLiteral("id_token=") + jwt(Json { { "nonce", "no-2" } }) + QStringLiteral("&state=st-1") },
        { "nonce missing", QStringLiteral("id_token=") + jwt(Json { { "sub", "u" } }) + QStringLiteral("&state=st-1") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_results.clear();
        start(SsoBridgeRequest { std::nullopt, loginUrl, true });
        ASSERT_TRUE(waitForLaunch());
        // Each bad answer goes to the real handler address in the fragment.
        m_view->navigate(QUrl(cloud().baseUrl() + QStringLiteral("/__/auth/handler#") + c.fragment));
        EXPECT_FALSE(onlyResult().credential);
    }

    // "https://host" as the redirect must not accept "https://host.evil.example".
    SsoBridgeSettings bare = settings();
    bare.devRedirectUri = QUrl(QStringLiteral("https://auth.vandrel.example"));
    m_results.clear();
    start(SsoBridgeRequest { std::nullopt, loginUrl, true }, bare);
    ASSERT_TRUE(waitForLaunch());
    // The host here only starts with the redirect's host, so a prefix check on the host would
    // wrongly accept it.
    EXPECT_FALSE(m_view->navigate(QUrl(QStringLiteral("https://auth.vandrel.example.evil.example/#id_token=")
        + tokenWithNonce + QStringLiteral("&state=st-1"))));
    EXPECT_FALSE(onlyResult().credential);
}

TEST_F(SsoBridgeStateTest, ChinaRelayPageHandsOverItsTokenOnlyFromTheIdentityDomain)
{
    const QString loginUrl
        = cloud().baseUrl() + QStringLiteral("/authing/oidc-federation/login?identifier=localcloud-federation");
    // Runs the full relay sign-in once with each form of the cloud's relay page, set by patching
    // its seed.
    for (const bool escaped : { false, true }) {
        SCOPED_TRACE(escaped ? "escaped" : "plain");
        cloud().reset();
        cloud().patchSeed(Json { { "authing", Json { { "relayEscaped", escaped } } } });
        m_results.clear();
        start(SsoBridgeRequest { std::nullopt, loginUrl, false });
        ASSERT_TRUE(waitForLaunch());
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("identifier"), QStringLiteral("localcloud-federation"));
        form.addQueryItem(QStringLiteral("email"), cloud().ssoUser().email);
        form.addQueryItem(QStringLiteral("password"), cloud().ssoUser().password);
        // Signs in at the federation login over real HTTP; its 302 points at the relay page.
        const HttpAnswer login = request(QUrl(cloud().baseUrl() + QStringLiteral("/authing/oidc-federation/login")),
            form.query(QUrl::FullyEncoded).toUtf8());
        ASSERT_EQ(login.status, 302);
        // The relay page is fetched over real HTTP and given to the fake window, so the state's
        // script runs on the cloud's own content.
        m_view->body = QString::fromUtf8(request(login.location).body);
        // Unlike a redirect, the relay page must be allowed to load.
        EXPECT_TRUE(m_view->navigate(login.location));
        const auto result = onlyResult();
        ASSERT_TRUE(result.credential);
        // Two dots: the handed-over token has three parts.
        EXPECT_EQ(result.credential->idToken.count(QLatin1Char('.')), 2);
        EXPECT_TRUE(result.credential->accessToken);
        EXPECT_EQ(m_view->scriptRuns, 1);
        m_view->navigate(login.location);
        // A second load of the relay page after the result must not run the script again.
        EXPECT_EQ(m_view->scriptRuns, 1) << "the relay page is read once";
    }

    struct Case {
        const char* name;
        QString url;
        bool mainFrame;
        QString body;
    };
    const QString relayPath = QStringLiteral("/authing/interaction/federation/relayLoginState");
    const QString goodBody = QStringLiteral(R"(postMessage({"code":200,"data":{"token":"a.b.c"}}, "*"))");
    // Each case fails one condition: a foreign host, a host that only starts with the relay
    // domain, a sub-frame load, or a page from an already used ticket that holds no token.
    const Case cases[] = {
        { "foreign host", QStringLiteral("https://relay.evil.example") + relayPath, true, goodBody },
        { "look-alike domain", QStringLiteral("https://127.0.0.1.evil.example") + relayPath, true, goodBody },
        { "sub-frame", cloud().baseUrl() + relayPath, false, goodBody },
        { "no token", cloud().baseUrl() + relayPath + QStringLiteral("?ticket=used"), true,
            QString::fromUtf8(request(QUrl(cloud().baseUrl() + relayPath + QStringLiteral("?ticket=used"))).body) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_results.clear();
        start(SsoBridgeRequest { std::nullopt, loginUrl, false });
        ASSERT_TRUE(waitForLaunch());
        m_view->body = c.body;
        m_view->navigate(QUrl(c.url), c.mainFrame);
        EXPECT_FALSE(onlyResult().credential);
    }
}

} // namespace
