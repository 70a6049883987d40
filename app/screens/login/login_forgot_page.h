/*
 * Declares the forgot-password page, which owns its LoginForgotState, passes itself to it as the
 * LoginPageActions, and forwards back presses to the state's onBackKey.
 */
#pragma once

#include "app/screens/login/login_forgot_state.h"
#include "app/screens/login/login_page.h"

#include <memory>

class QLineEdit;
class QPushButton;

namespace vandrel::screens {

// Asks the service to mail a password-reset link.
class LoginForgotPage : public LoginPage {
    Q_OBJECT
public:
    explicit LoginForgotPage(QString email);
    ~LoginForgotPage() override;

    LoginForgotState& state() { return *m_state; }
    std::function<void()> backHandler() override;

private:
    void refresh();

    std::unique_ptr<LoginForgotState> m_state;
    QLineEdit* m_field = nullptr;
    QPushButton* m_resetButton = nullptr;
};

} // namespace vandrel::screens
