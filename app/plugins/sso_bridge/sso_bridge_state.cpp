/*
 * Runs one single sign-on through to its result. start calls prepare once. prepare either takes a
 * ready login URL with its state and nonce, or fetches discovery and builds an authorization-code
 * URL with a fresh state, a nonce and, when offered, a PKCE challenge; launch then opens the web
 * view. onUrlRequest routes redirects to handleRedirect, and handleRelayPage reads a relay page
 * once onNavigationFinished reports that it has loaded. m_answerPending keeps out a second answer,
 * and finish emits at most once.
 */
#include "app/plugins/sso_bridge/sso_bridge_state.h"

#include "app/plugins/sso_bridge/crypto_helper.h"
#include "app/plugins/sso_bridge/id_token_claims.h"
#include "app/plugins/sso_bridge/relay_page.h"
#include "app/plugins/sso_bridge/sso_bridge_urls.h"

#include <QDateTime>
#include <QDebug>
#include <QTimer>
#include <QUrlQuery>

namespace vandrel::app_plugins {

namespace {

// Clocks of this computer and the provider may differ a little.
constexpr qint64 kClockSkewSeconds = 60;

// Only one trailing slash is removed, so "a//" becomes "a/".
QString withoutTrailingSlash(QString text)
{
    if (text.endsWith(QLatin1Char('/'))) {
        text.chop(1);
    }
    return text;
}

// Tells an absent parameter from an empty one: "state=" gives an empty string and no state gives
// none, and handleRedirect compares the two differently.
std::optional<QString> parameter(const QUrlQuery& query, const QString& name)
{
    if (!query.hasQueryItem(name)) {
        return std::nullopt;
    }
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

bool expired(const IdTokenClaims& claims)
{
    // A token without "exp" never counts as expired here. With exp 1000 the token is still
    // accepted at 1060 and refused from 1061.
    return claims.expiresAt && *claims.expiresAt + kClockSkewSeconds < QDateTime::currentSecsSinceEpoch();
}

} // namespace

SsoBridgeState::SsoBridgeState(SsoBridgeRequest request, SsoBridgeSettings settings, WebViewFactory webViewFactory,
    std::chrono::milliseconds timeout)
    : m_request(std::move(request))
    , m_settings(std::move(settings))
    , m_webViewFactory(std::move(webViewFactory))
    , m_api(timeout)
{
}

SsoBridgeState::~SsoBridgeState()
{
    // The window's teardown after this body could still emit closed or ask for URLs; these lines
    // keep that from reaching a destroyed state.
    if (m_webView) {
        m_webView->disconnect(this);
        m_webView->setUrlRequestHandler({});
    }
}

void SsoBridgeState::start()
{
    if (m_started) {
        return;
    }
    // Set before prepare, so a second call, even one made while discovery is still awaited,
    // returns at once.
    m_started = true;
    prepare();
}

QCoro::Task<> SsoBridgeState::prepare()
{
    // The coroutine may resume after this object is gone; the QPointer shows that after each
    // await.
    const QPointer<SsoBridgeState> self(this);
    if (m_request.loginUrl) {
        // The state and nonce of a ready URL are what the answer must echo; if the URL has none,
        // the answer must have none either.
        const QUrlQuery query(QUrl(*m_request.loginUrl).query(QUrl::FullyEncoded));
        m_expectedState = parameter(query, QStringLiteral("state"));
        m_nonce = parameter(query, QStringLiteral("nonce"));
        m_loginUrl = SsoBridgeUrls::withoutFormPost(*m_request.loginUrl);
        launch();
        co_return;
    }
    if (!m_request.provider) {
        finish(SsoBridgeResult::error());
        co_return;
    }
    const OpenIdProvider provider = *m_request.provider;
    auto discovery = co_await m_api.getOpenIdConfig(provider.issuer);
    // The close button finishes while discovery is pending, because no window exists yet.
    if (!self || m_finished) {
        co_return;
    }
    if (!discovery || !discovery->responseTypesSupported.contains(QStringLiteral("code"))) {
        finish(SsoBridgeResult::error());
        co_return;
    }
    m_discovery = std::move(discovery);
    m_expectedState = CryptoHelper::createState();
    // The nonce and the PKCE verifier tie the tokens to this request, so a code or token that
    // another attempt obtained cannot be passed off as this one's.
    m_nonce = CryptoHelper::createState();
    const QString redirectUri = m_settings.redirectUri(m_request.isDev).toString(QUrl::FullyEncoded);
    QString query = QStringLiteral("response_type=code&client_id=%1&scope=%2&redirect_uri=%3&state=%4&nonce=%5")
                        .arg(SsoBridgeUrls::formEncode(provider.clientId),
                            SsoBridgeUrls::formEncode(QStringLiteral("openid profile email")),
                            SsoBridgeUrls::formEncode(redirectUri), SsoBridgeUrls::formEncode(*m_expectedState),
                            SsoBridgeUrls::formEncode(*m_nonce));
    // PKCE is added only when S256 is listed; otherwise m_codeVerifier stays empty and the token
    // request sends no verifier.
    if (m_discovery->codeChallengeMethodsSupported.contains(QStringLiteral("S256"))) {
        m_codeVerifier = CryptoHelper::createCodeVerifier();
        query += QStringLiteral("&code_challenge=%1&code_challenge_method=S256")
                     .arg(CryptoHelper::codeChallengeS256(*m_codeVerifier));
    }
    const QString endpoint = m_discovery->authorizationEndpoint;
    // An endpoint that already has a query, such as one ending in ?tenant=x, gets the parameters
    // joined with '&'.
    m_loginUrl = endpoint + (endpoint.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + query;
    launch();
}

void SsoBridgeState::launch()
{
    // A missing factory, or one that returns null, ends the sign-in with an error.
    m_webView = m_webViewFactory ? m_webViewFactory() : nullptr;
    if (!m_webView) {
        finish(SsoBridgeResult::error());
        return;
    }
    m_webView->setUrlRequestHandler(
        [this](const QUrl& url, bool isMainFrame) { return onUrlRequest(url, isMainFrame); });
    connect(m_webView.get(), &platform::WebViewWindow::navigationFinished, this, &SsoBridgeState::onNavigationFinished);
    connect(m_webView.get(), &platform::WebViewWindow::closed, this, [this] {
        // A closed window sends nothing more: unless an answer is already being worked out, which
        // ends the screen itself, nothing else ever will.
        if (!m_answerPending) {
            finish(SsoBridgeResult::error());
        }
    });
    m_webView->launch(QUrl(m_loginUrl));
}

void SsoBridgeState::closePressed()
{
    // With a window open, only closing it is needed: the closed handler then decides, so an answer
    // already pending is not cut short. Without a window, the sign-in ends here.
    if (m_webView) {
        m_webView->close();
    } else {
        finish(SsoBridgeResult::error());
    }
}

bool SsoBridgeState::onUrlRequest(const QUrl& url, bool isMainFrame)
{
    const QUrl redirectUri = m_settings.redirectUri(m_request.isDev);
    switch (SsoBridgeUrls::classify(url, isMainFrame, redirectUri, m_settings.relayDomain)) {
    case SsoBridgeUrls::Kind::redirect:
        // The first answer decides; a relay page that was seen but not yet read is no answer.
        if (!m_answerPending && !m_finished) {
            m_answerPending = true;
            handleRedirect(url);
        }
        // Also runs for a repeated redirect, and always from the event loop.
        closeWebViewLater();
        // No page of the application's redirect address loads in the provider's window.
        return true;
    case SsoBridgeUrls::Kind::lookAlikeRedirect:
    case SsoBridgeUrls::Kind::foreignRelay:
        qDebug().noquote() << "[SsoBridge] refused a look-alike address on" << url.host();
        // A look-alike of the redirect address, or a relay page on another domain, is blocked and
        // ends the sign-in.
        finish(SsoBridgeResult::error());
        return true;
    case SsoBridgeUrls::Kind::relay:
        // Read once it has loaded; until then the window may still close or redirect.
        m_relaySeen = true;
        return false;
    case SsoBridgeUrls::Kind::other:
        break;
    }
    return false;
}

void SsoBridgeState::onNavigationFinished(const QUrl& url, bool ok)
{
    // Only a navigation after a seen relay request, and before any answer, counts.
    if (!m_relaySeen || m_answerPending || m_finished) {
        return;
    }
    const auto kind
        = SsoBridgeUrls::classify(url, true, m_settings.redirectUri(m_request.isDev), m_settings.relayDomain);
    if (kind != SsoBridgeUrls::Kind::relay) {
        // The relay navigation ended somewhere else: nothing trustworthy to read.
        finish(SsoBridgeResult::error());
        return;
    }
    if (!ok) {
        finish(SsoBridgeResult::error());
        return;
    }
    // Set before the await, so closing the window meanwhile does not finish with an error first.
    m_answerPending = true;
    handleRelayPage();
}

QCoro::Task<> SsoBridgeState::handleRelayPage()
{
    const QPointer<SsoBridgeState> self(this);
    const QString script = QStringLiteral("document.body ? document.body.innerHTML : ''");
    // An empty body gives no postMessage match, so credentialFrom returns none.
    const QString body = co_await m_webView->evaluateJavaScript(script);
    if (!self) {
        co_return;
    }
    const auto credential = RelayPage::credentialFrom(body);
    finish(credential ? SsoBridgeResult::success(*credential) : SsoBridgeResult::error());
}

QCoro::Task<> SsoBridgeState::handleRedirect(QUrl url)
{
    const QPointer<SsoBridgeState> self(this);
    const QUrlQuery parameters = SsoBridgeUrls::redirectParameters(url);
    // The state comes first: a redirect this screen did not ask for is not looked at any further.
    // A login URL that sent no state (the service made it) is answered without one, and an answer
    // that carries one then belongs to another request.
    const auto state = parameter(parameters, QStringLiteral("state"));
    // Optionals compare presence and value: none with none passes, "abc" with "abc" passes, and
    // any other pair fails.
    if (state != m_expectedState) {
        finish(SsoBridgeResult::error());
        co_return;
    }
    if (const auto code = parameter(parameters, QStringLiteral("code"))) {
        // A code can be exchanged only in the provider flow, with a discovery document that names
        // a token endpoint; a login-URL flow that receives a code ends with an error.
        if (!m_request.provider || !m_discovery || !m_discovery->tokenEndpoint) {
            finish(SsoBridgeResult::error());
            co_return;
        }
        const OpenIdProvider& provider = *m_request.provider;
        // redirect_uri is built from the same setting, in the same encoding, as in the
        // authorization URL, so the two match.
        std::vector<std::pair<QString, QString>> fields {
            { QStringLiteral("grant_type"), QStringLiteral("authorization_code") },
            { QStringLiteral("code"), *code },
            { QStringLiteral("client_id"), provider.clientId },
            { QStringLiteral("redirect_uri"), m_settings.redirectUri(m_request.isDev).toString(QUrl::FullyEncoded) },
            { QStringLiteral("client_secret"), provider.clientSecret },
        };
        if (m_codeVerifier) {
            fields.emplace_back(QStringLiteral("code_verifier"), *m_codeVerifier);
        }
        const QString endpoint = *m_discovery->tokenEndpoint;
        const auto credential = co_await m_api.postToTokenEndpoint(endpoint, std::move(fields));
        if (!self || m_finished) {
            co_return;
        }
        if (credential && acceptableCodeFlowToken(*credential)) {
            finish(SsoBridgeResult::success(*credential));
        } else {
            finish(SsoBridgeResult::error());
        }
        co_return;
    }
    if (const auto idToken = parameter(parameters, QStringLiteral("id_token"))) {
        const auto claims = IdTokenClaims::decode(*idToken);
        // When a nonce was expected, a token without one fails. With no nonce expected, the
        // token's nonce is ignored.
        if (!claims || expired(*claims) || (m_nonce && claims->nonce != m_nonce)) {
            qDebug().noquote() << "[SsoBridge] the identity token does not answer this sign-in";
            finish(SsoBridgeResult::error());
            co_return;
        }
        OpenIdCredential credential;
        credential.idToken = *idToken;
        finish(SsoBridgeResult::success(credential));
        co_return;
    }
    // A refusal ("error"), a cancel or an answer without a credential: the sign-in is over.
    if (const auto error = parameter(parameters, QStringLiteral("error"))) {
        qDebug().noquote() << "[SsoBridge] the provider answered:" << *error;
    }
    finish(SsoBridgeResult::error());
}

bool SsoBridgeState::acceptableCodeFlowToken(const OpenIdCredential& credential) const
{
    const auto claims = IdTokenClaims::decode(credential.idToken);
    if (!claims) {
        qDebug().noquote() << "[SsoBridge] the identity token is not a JWT";
        return false;
    }
    const OpenIdProvider& provider = *m_request.provider;
    const QString issuer = withoutTrailingSlash(claims->issuer);
    // An empty issuer never matches, even against an empty configured one; one trailing slash on
    // either side is ignored.
    const bool issuerOk = !issuer.isEmpty() && issuer == withoutTrailingSlash(provider.issuer);
    const bool audienceOk = claims->audience.contains(provider.clientId);
    // Unlike the implicit path, this path refuses a token with no "exp".
    const bool timeOk = claims->expiresAt.has_value() && !expired(*claims);
    const bool nonceOk = !m_nonce || claims->nonce == m_nonce;
    if (!issuerOk || !audienceOk || !timeOk || !nonceOk) {
        qDebug().noquote() << "[SsoBridge] identity token refused: issuer" << issuerOk << "audience" << audienceOk
                           << "expiry" << timeOk << "nonce" << nonceOk;
        return false;
    }
    return true;
}

void SsoBridgeState::finish(SsoBridgeResult result)
{
    if (m_finished) {
        return;
    }
    // Set before emitting, so any later call, from a closed window or a late answer, is ignored.
    m_finished = true;
    closeWebViewLater();
    emit finished(result);
}

void SsoBridgeState::closeWebViewLater()
{
    // Not from inside the web view's own navigation callback.
    QTimer::singleShot(0, this, [this] {
        if (m_webView) {
            m_webView->close();
        }
    });
}

} // namespace vandrel::app_plugins
