#pragma once

#include "app/screens/login/login_email_state.h"
#include "app/screens/login/login_page.h"

#include <memory>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace vandrel::screens {

// The entry of the login chain: the address, and in the China region the consent to the privacy
// policy and the user agreement.
class LoginEmailPage : public LoginPage {
    Q_OBJECT
public:
    explicit LoginEmailPage(std::optional<QString> email = std::nullopt, bool autoLogout = false,
        std::shared_ptr<platform::UrlLauncher> urlLauncher = {});
    ~LoginEmailPage() override;

    LoginEmailState& state() { return *m_state; }

private:
    void refresh();

    std::unique_ptr<LoginEmailState> m_state;
    QLineEdit* m_field = nullptr;
    QCheckBox* m_privacySwitch = nullptr;
    QPushButton* m_loginButton = nullptr;
};

} // namespace vandrel::screens
