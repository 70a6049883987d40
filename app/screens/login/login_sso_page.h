#pragma once

#include "app/screens/login/login_page.h"
#include "app/screens/login/login_sso_state.h"
#include "app/screens/login/sso_bridge_opener.h"

#include <memory>

namespace vandrel::screens {

// Sign-in through the organisation's single sign-on for the address of the e-mail page.
class LoginSsoPage : public LoginPage, public SsoBridgeOpener {
    Q_OBJECT
public:
    LoginSsoPage(QString email, services::CheckIdpResult idp);
    ~LoginSsoPage() override;

    LoginSsoState& state() { return *m_state; }
    std::function<void()> backHandler() override;
    QCoro::Task<std::optional<app_plugins::SsoBridgeResult>> openSsoBridge(
        app_plugins::SsoBridgeRequest request) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<LoginSsoState> m_state;
    bool m_entered = false;
};

// The single-sign-on screen over the given page, awaited; shared with the company-domain page.
QCoro::Task<std::optional<app_plugins::SsoBridgeResult>> pushSsoBridge(
    QWidget* context, app_plugins::SsoBridgeRequest request);

} // namespace vandrel::screens
