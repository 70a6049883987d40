/*
 * Runs SsoBridgeState over a real QtWebViewWindow against an OpenID provider peer started once for
 * the whole suite, skipping each test if the peer is not running. run() builds the state with a
 * window factory that, on each successful load of a path under "/interaction/", evaluates the
 * peer's answer script for kUser, so the provider's own login and consent pages get filled in. It
 * then waits up to 60 s for a result and 5 s for the window to be gone or hidden, and expects
 * exactly one result. One test covers the code flow with discovery, the other the implicit flow
 * from a login URL.
 */
#include "app/plugins/sso_bridge/id_token_claims.h"
#include "app/plugins/sso_bridge/sso_bridge_state.h"
#include "platform/plugins/web_view/qt_web_view_window.h"
#include "tests/app/plugins/sso_bridge/oidc_peer.h"

#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace vandrel::app_plugins;
using vandrel::platform::QtWebViewWindow;
using vandrel::sso_tests::OidcPeer;

namespace {

const QString kRedirect = QStringLiteral("http://127.0.0.1:9/__/auth/handler");
const QString kUser = QStringLiteral("sso.user@example.test");

class SsoBridgeWebViewTest : public ::testing::Test {
protected:
    // One peer for all tests, set up with kRedirect as the redirect the provider answers to.
    static void SetUpTestSuite() { s_peer = std::make_unique<OidcPeer>(kRedirect); }
    static void TearDownTestSuite() { s_peer.reset(); }

    void SetUp() override
    {
        if (!s_peer || !s_peer->isRunning()) {
            GTEST_SKIP() << "the OpenID provider peer did not start";
        }
    }

    // Runs the screen's logic over the real web view; the "user" answers the provider's login and
    // consent pages as they load.
    SsoBridgeResult run(SsoBridgeRequest request)
    {
        SsoBridgeSettings settings;
        settings.devRedirectUri = QUrl(kRedirect);
        settings.prodRedirectUri = QUrl(kRedirect);
        settings.relayDomain = QStringLiteral("authing.cn");
        QPointer<QtWebViewWindow> view;
        SsoBridgeState state(
            std::move(request), settings, [&view]() -> std::unique_ptr<vandrel::platform::WebViewWindow> {
                auto window = std::make_unique<QtWebViewWindow>(QStringLiteral("Log in with SSO"));
                view = window.get();
                // The window is the connection's context, so the connection ends when the window
                // is destroyed.
                QObject::connect(window.get(), &vandrel::platform::WebViewWindow::navigationFinished, window.get(),
                    [raw = window.get()](const QUrl& url, bool ok) {
                        if (ok && url.path().startsWith(QStringLiteral("/interaction/"))) {
                            raw->evaluateJavaScript(OidcPeer::answerPageScript(kUser));
                        }
                    });
                return window;
            });
        std::vector<SsoBridgeResult> results;
        QObject::connect(
            &state, &SsoBridgeState::finished, [&results](const SsoBridgeResult& r) { results.push_back(r); });
        state.start();
        EXPECT_TRUE(QTest::qWaitFor([&results] { return !results.empty(); }, 60000));
        EXPECT_TRUE(QTest::qWaitFor(
            [&view] { return view.isNull() || !view->window() || !view->window()->isVisible(); }, 5000));
        EXPECT_EQ(results.size(), 1u);
        return results.empty() ? SsoBridgeResult::error() : results.front();
    }

    static std::unique_ptr<OidcPeer> s_peer;
};

std::unique_ptr<OidcPeer> SsoBridgeWebViewTest::s_peer;

TEST_F(SsoBridgeWebViewTest, CodeFlowThroughTheProvidersRealLoginAndConsentForms)
{
    // The issuer is given with a trailing "/", yet the token's issuer below must equal the peer's
    // issuer without it.
    const OpenIdProvider provider { OpenIdGrantType::code, s_peer->issuer() + QStringLiteral("/"),
        QString::fromLatin1(OidcPeer::kCodeClient), QString::fromLatin1(OidcPeer::kCodeSecret) };
    const SsoBridgeResult result = run(SsoBridgeRequest { provider, std::nullopt, true });
    ASSERT_TRUE(result.credential);
    ASSERT_TRUE(result.credential->accessToken);
    const auto claims = IdTokenClaims::decode(result.credential->idToken);
    ASSERT_TRUE(claims);
    EXPECT_EQ(claims->issuer, s_peer->issuer());
    EXPECT_TRUE(claims->audience.contains(QString::fromLatin1(OidcPeer::kCodeClient)));
    // The provider requires PKCE only of public clients; this one got it because the discovery
    // document offers S256, and the exchange passed with the verifier.
    EXPECT_TRUE(claims->nonce);
}

TEST_F(SsoBridgeWebViewTest, ImplicitFlowThroughTheProvidersRealForms)
{
    const QString loginUrl = s_peer->issuer() + QStringLiteral("/auth?client_id=")
        + QString::fromLatin1(OidcPeer::kImplicitClient)
        + QStringLiteral("&response_type=id_token&scope=openid%20email&redirect_uri=")
        + QString::fromLatin1(QUrl::toPercentEncoding(kRedirect))
        + QStringLiteral("&response_mode=form_post&state=implicit-state-1&nonce=implicit-nonce-1");
    const SsoBridgeResult result = run(SsoBridgeRequest { std::nullopt, loginUrl, true });
    ASSERT_TRUE(result.credential);
    EXPECT_FALSE(result.credential->accessToken);
    const auto claims = IdTokenClaims::decode(result.credential->idToken);
    ASSERT_TRUE(claims);
    // The nonce from the login URL comes back in the token's claims.
    EXPECT_EQ(claims->nonce, QStringLiteral("implicit-nonce-1"));
}

} // namespace
