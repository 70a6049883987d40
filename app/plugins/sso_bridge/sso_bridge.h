#pragma once

#include "app/plugins/sso_bridge/sso_bridge_request.h"
#include "app/plugins/sso_bridge/sso_bridge_result.h"
#include "app/plugins/sso_bridge/sso_bridge_state.h"

#include <QWidget>

namespace vandrel::app_plugins {

// The single-sign-on screen: a page with a close button and a progress indicator while the
// provider's login runs in its own web-view window. It pops itself once, with an SsoBridgeResult.
class SsoBridge : public QWidget {
    Q_OBJECT
public:
    static SsoBridge* withProvider(OpenIdProvider provider, bool isDev);
    static SsoBridge* withLoginUrl(QString loginUrl, bool isDev);

    SsoBridge(SsoBridgeRequest request, SsoBridgeSettings settings, SsoBridgeState::WebViewFactory webViewFactory = {});
    ~SsoBridge() override;

    const SsoBridgeRequest& request() const { return m_request; }
    SsoBridgeState& state() { return *m_state; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void popWith(const SsoBridgeResult& result);

    SsoBridgeRequest m_request;
    std::unique_ptr<SsoBridgeState> m_state;
    bool m_popped = false;
};

} // namespace vandrel::app_plugins
