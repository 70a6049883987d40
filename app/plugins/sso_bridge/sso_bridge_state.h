#pragma once

#include "app/plugins/sso_bridge/api_service.h"
#include "app/plugins/sso_bridge/open_id_configuration.h"
#include "app/plugins/sso_bridge/sso_bridge_request.h"
#include "app/plugins/sso_bridge/sso_bridge_result.h"
#include "app/plugins/sso_bridge/sso_bridge_settings.h"
#include "platform/plugins/web_view/web_view_window.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace vandrel::app_plugins {

// The single sign-on's logic below its page: prepares the login URL, opens it in the web-view
// window, watches the window's navigations and ends with exactly one result.
//
// A credential is accepted only when it answers this screen's own request: the state first, then
// for the code flow the ID token's issuer, audience, expiry and nonce, for the implicit flow the
// nonce of the login URL. Anything else (another site's redirect, an older attempt's, a refusal, a
// closed window) ends with no credential.
class SsoBridgeState : public QObject {
    Q_OBJECT
public:
    // Gives none where the machine has no web view.
    using WebViewFactory = std::function<std::unique_ptr<platform::WebViewWindow>()>;

    SsoBridgeState(SsoBridgeRequest request, SsoBridgeSettings settings, WebViewFactory webViewFactory,
        std::chrono::milliseconds timeout = ApiService::kTimeout);
    ~SsoBridgeState() override;

    void start();
    // The page's close button: the window goes, and with it the sign-in.
    void closePressed();

    bool isFinished() const { return m_finished; }
    platform::WebViewWindow* webView() const { return m_webView.get(); }
    // The address opened in the web view; empty until it is ready.
    const QString& loginUrl() const { return m_loginUrl; }

signals:
    void finished(const vandrel::app_plugins::SsoBridgeResult& result);

private:
    QCoro::Task<> prepare();
    void launch();
    bool onUrlRequest(const QUrl& url, bool isMainFrame);
    void onNavigationFinished(const QUrl& url, bool ok);
    QCoro::Task<> handleRedirect(QUrl url);
    QCoro::Task<> handleRelayPage();
    bool acceptableCodeFlowToken(const OpenIdCredential& credential) const;
    void finish(SsoBridgeResult result);
    void closeWebViewLater();

    SsoBridgeRequest m_request;
    SsoBridgeSettings m_settings;
    WebViewFactory m_webViewFactory;
    ApiService m_api;
    std::optional<OpenIdConfiguration> m_discovery;
    std::optional<QString> m_expectedState;
    std::optional<QString> m_nonce;
    std::optional<QString> m_codeVerifier;
    QString m_loginUrl;
    std::unique_ptr<platform::WebViewWindow> m_webView;
    bool m_started = false;
    bool m_relaySeen = false;
    // A redirect is being handled or the relay page read: that work ends the screen itself.
    bool m_answerPending = false;
    bool m_finished = false;
};

} // namespace vandrel::app_plugins
