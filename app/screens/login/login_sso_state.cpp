#include "app/screens/login/login_sso_state.h"

namespace vandrel::screens {

LoginSsoState::LoginSsoState(
    LoginPageActions& actions, SsoBridgeOpener& opener, QString email, services::CheckIdpResult idp)
    : m_actions(actions)
    , m_email(std::move(email))
    , m_idp(std::move(idp))
    , m_flow(actions, opener, QStringLiteral("login_sso_page__login_dialog_message"))
{
}

QCoro::Task<> LoginSsoState::loginSsoPress()
{
    // One single sign-on at a time: a second press while one runs would open a second window.
    const auto hold = m_pressGuard.tryBegin();
    if (!hold) {
        co_return;
    }
    co_await m_flow.run(m_idp);
}

void LoginSsoState::loginPasswordPress()
{
    if (m_pressGuard.isRunning()) {
        return;
    }
    m_actions.replaceWith({ LoginDestination::passwordPage, m_email, std::nullopt });
}

bool LoginSsoState::onBackKey()
{
    if (m_pressGuard.isRunning()) {
        return false;
    }
    m_actions.replaceWith({ LoginDestination::emailPage, m_email, std::nullopt });
    return false;
}

} // namespace vandrel::screens
