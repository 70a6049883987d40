#pragma once

#include "app/screens/login/login_page_actions.h"
#include "app/screens/login/press_guard.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace vandrel::services {
class ActivityApi;
class AllRepository;
class AuthHandler;
class NetworkMonitor;
class TaskRepository;
} // namespace vandrel::services

namespace vandrel::screens {

// The logic of the password page: sign-in, the user's repositories, the emptied upload queue, the
// login report, and the error codes of each failure.
class LoginPasswordState {
public:
    LoginPasswordState(LoginPageActions& actions, QString email);
    ~LoginPasswordState();

    const QString& email() const { return m_email; }
    QString greeting() const;
    bool loginEnabled() const { return m_loginEnabled; }
    bool passwordHidden() const { return m_passwordHidden; }

    void passwordOnChange(const QString& text);
    void passwordHideToggle();

    QCoro::Task<> loginPress();
    QCoro::Task<> forgetPress();
    // Back to the e-mail page with the address; the system's own back action is refused.
    QCoro::Task<bool> onBackKey();

    std::function<void()> onChanged;

private:
    void changed();
    services::AuthHandler& authHandler();
    services::TaskRepository& taskRepository();
    services::NetworkMonitor& networkMonitor();
    services::ActivityApi& activityApi();

    LoginPageActions& m_actions;
    QString m_email;
    QString m_password;
    bool m_passwordHidden = true;
    bool m_loginEnabled = false;
    PressGuard m_pressGuard;
    std::shared_ptr<services::AuthHandler> m_authHandler;
    std::shared_ptr<services::TaskRepository> m_taskRepository;
    std::shared_ptr<services::NetworkMonitor> m_networkMonitor;
    std::shared_ptr<services::ActivityApi> m_activityApi;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vandrel::screens
