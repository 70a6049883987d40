#pragma once

#include "app/screens/login/press_guard.h"
#include "app/screens/login/sso_sign_in_flow.h"

#include <QCoroTask>
#include <QString>

namespace vandrel::screens {

// The logic of the SSO login page: the single-sign-on button (pressed by itself when the
// organisation allows nothing else), the way to the password page, and back to the e-mail page.
class LoginSsoState {
public:
    LoginSsoState(LoginPageActions& actions, SsoBridgeOpener& opener, QString email, services::CheckIdpResult idp);

    const QString& email() const { return m_email; }
    const services::CheckIdpResult& idp() const { return m_idp; }
    // The password button and the text before it are shown only when the organisation allows it.
    bool showsPasswordLogin() const { return !m_idp.isSsoLoginOnly(); }
    // The single-sign-on screen opens on entry, without a press.
    bool opensOnEntry() const { return m_idp.isSsoLoginOnly(); }
    bool isRunning() const { return m_pressGuard.isRunning(); }

    QCoro::Task<> loginSsoPress();
    void loginPasswordPress();
    // Back to the e-mail page with the address; the system's own back action is refused.
    bool onBackKey();

private:
    LoginPageActions& m_actions;
    QString m_email;
    services::CheckIdpResult m_idp;
    SsoSignInFlow m_flow;
    PressGuard m_pressGuard;
};

} // namespace vandrel::screens
