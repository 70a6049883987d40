#pragma once

#include "app/screens/login/login_page_actions.h"
#include "app/screens/login/press_guard.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vandrel::platform {
class UrlLauncher;
}

namespace vandrel::services {
class AppConfig;
class AuthApi;
class SsoGuard;
} // namespace vandrel::services

namespace vandrel::screens {

// The logic of the e-mail login page: the button's rules (China asks for consent first) and the
// identity-provider lookup that chooses the sign-in path.
class LoginEmailState {
public:
    LoginEmailState(LoginPageActions& actions, std::optional<QString> email, bool autoLogout,
        std::shared_ptr<platform::UrlLauncher> urlLauncher = {});
    ~LoginEmailState();

    bool isChina();
    bool autoLogout() const { return m_autoLogout; }
    const QString& text() const { return m_text; }
    bool loginEnabled() const { return m_loginEnabled; }
    bool privacyAccepted() const { return m_privacyAccepted; }

    void setText(const QString& text);
    void privacySwitchClick(bool accepted);
    QString privacyPolicyUrl();
    QString privacyAgreementUrl();
    // Open the legal documents in the desktop's browser, outside the program.
    void privacyPolicyClick();
    void privacyAgreementClick();

    QCoro::Task<> loginPress();
    void loginDomainPress();

    // Called after every change of what the page shows.
    std::function<void()> onChanged;

private:
    void updateButtonStatus();
    services::AppConfig& appConfig();
    services::AuthApi& authApi();
    services::SsoGuard& ssoGuard();

    LoginPageActions& m_actions;
    bool m_autoLogout;
    QString m_text;
    bool m_loginEnabled = false;
    bool m_privacyAccepted = false;
    PressGuard m_pressGuard;
    std::shared_ptr<services::AppConfig> m_appConfig;
    std::shared_ptr<services::AuthApi> m_authApi;
    std::shared_ptr<services::SsoGuard> m_ssoGuard;
    std::shared_ptr<platform::UrlLauncher> m_urlLauncher;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vandrel::screens
