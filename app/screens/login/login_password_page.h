#pragma once

#include "app/screens/login/login_page.h"
#include "app/screens/login/login_password_state.h"

#include <memory>

class QAction;
class QLineEdit;
class QPushButton;

namespace vandrel::screens {

// Sign-in with the address chosen on the e-mail page and a password.
class LoginPasswordPage : public LoginPage {
    Q_OBJECT
public:
    explicit LoginPasswordPage(QString email);
    ~LoginPasswordPage() override;

    LoginPasswordState& state() { return *m_state; }
    std::function<void()> backHandler() override;

private:
    void refresh();

    std::unique_ptr<LoginPasswordState> m_state;
    QLineEdit* m_field = nullptr;
    QPushButton* m_toggle = nullptr;
    QPushButton* m_loginButton = nullptr;
};

} // namespace vandrel::screens
