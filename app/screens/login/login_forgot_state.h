#pragma once

#include "app/screens/login/login_page_actions.h"
#include "app/screens/login/press_guard.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace vandrel::services {
class AuthApi;
class NetworkMonitor;
} // namespace vandrel::services

namespace vandrel::screens {

// The logic of the forgot-password page: the reset mail request and the way back.
class LoginForgotState {
public:
    LoginForgotState(LoginPageActions& actions, QString email);
    ~LoginForgotState();

    // The address the chain carried; the field starts with it.
    const QString& email() const { return m_email; }
    const QString& text() const { return m_text; }
    bool resetEnabled() const { return m_resetEnabled; }

    void emailOnChange(const QString& text);
    QCoro::Task<> resetPress();
    // Back to the password page with the address the chain carried, not the edited field.
    QCoro::Task<bool> onBackKey();

    std::function<void()> onChanged;

private:
    QCoro::Task<bool> leaveToPasswordPage();
    services::NetworkMonitor& networkMonitor();
    services::AuthApi& authApi();

    LoginPageActions& m_actions;
    QString m_email;
    QString m_text;
    bool m_resetEnabled = true;
    PressGuard m_pressGuard;
    std::shared_ptr<services::NetworkMonitor> m_networkMonitor;
    std::shared_ptr<services::AuthApi> m_authApi;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vandrel::screens
