#pragma once

#include "app/screens/login/login_domain_state.h"
#include "app/screens/login/login_page.h"
#include "app/screens/login/sso_bridge_opener.h"

#include <memory>

class QPushButton;

namespace vandrel::screens {

// Sign-in through the organisation's single sign-on by its company domain.
class LoginDomainPage : public LoginPage, public SsoBridgeOpener {
    Q_OBJECT
public:
    LoginDomainPage();
    ~LoginDomainPage() override;

    LoginDomainState& state() { return *m_state; }
    std::function<void()> backHandler() override;
    QCoro::Task<std::optional<app_plugins::SsoBridgeResult>> openSsoBridge(
        app_plugins::SsoBridgeRequest request) override;

    // The alert page over this one; its button leaves only an empty e-mail page.
    void unknownDomainPress();

private:
    std::unique_ptr<LoginDomainState> m_state;
    QPushButton* m_loginButton = nullptr;
};

} // namespace vandrel::screens
