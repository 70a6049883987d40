#pragma once

#include "app/screens/login/press_guard.h"
#include "app/screens/login/sso_sign_in_flow.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace vandrel::services {
class AppConfig;
class AuthApi;
class SsoGuard;
} // namespace vandrel::services

namespace vandrel::screens {

// The logic of the company-domain page: the typed label completed with the region's organisation
// suffix, the lookup of its identity provider, and the single sign-on when the provider can be used.
class LoginDomainState {
public:
    LoginDomainState(LoginPageActions& actions, SsoBridgeOpener& opener);
    ~LoginDomainState();

    const QString& text() const { return m_text; }
    bool loginEnabled() const { return m_loginEnabled; }
    // "companyDomainSuffix.<region>" of the configuration: a dot and the organisation domain.
    QString domainSuffix();

    void setText(const QString& text);
    QCoro::Task<> loginPress();
    // Back to an empty e-mail page; the system's own back action is refused.
    bool onBackKey();

    std::function<void()> onChanged;

private:
    services::AppConfig& appConfig();
    services::AuthApi& authApi();
    services::SsoGuard& ssoGuard();

    LoginPageActions& m_actions;
    SsoSignInFlow m_flow;
    QString m_text;
    bool m_loginEnabled = false;
    PressGuard m_pressGuard;
    std::shared_ptr<services::AppConfig> m_appConfig;
    std::shared_ptr<services::AuthApi> m_authApi;
    std::shared_ptr<services::SsoGuard> m_ssoGuard;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vandrel::screens
