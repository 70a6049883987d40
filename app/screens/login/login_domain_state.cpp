/*
 * Holds the company-domain form's text and whether login is enabled, and runs its login. The
 * trimmed label plus the region's suffix is looked up as an identity provider, and a provider the
 * guard supports is handed to SsoSignInFlow. A PressGuard stops a second press from starting while
 * one runs. A shared alive flag lets the coroutine stop when the state is destroyed while it
 * waits. The services are located on first use and kept.
 */
#include "app/screens/login/login_domain_state.h"

#include "app/screens/login/idp_lookup.h"
#include "app/screens/login/service_error_question.h"
#include "app/services/api/auth_api.h"
#include "app/services/config/app_config.h"
#include "app/services/config/flavor_configuration.h"
#include "app/services/guard/sso_guard.h"
#include "app/services/localization/localization.h"
#include "app/services/locator/service_locator.h"

namespace vandrel::screens {

using namespace services;

LoginDomainState::LoginDomainState(LoginPageActions& actions, SsoBridgeOpener& opener)
    : m_actions(actions)
    , m_flow(actions, opener, QStringLiteral("login_domain_page__login_dialog_message"))
{
}

LoginDomainState::~LoginDomainState() = default;

AppConfig& LoginDomainState::appConfig()
{
    if (!m_appConfig) {
        m_appConfig = locate<AppConfig>();
    }
    return *m_appConfig;
}

AuthApi& LoginDomainState::authApi()
{
    if (!m_authApi) {
        m_authApi = locate<AuthApi>();
    }
    return *m_authApi;
}

SsoGuard& LoginDomainState::ssoGuard()
{
    if (!m_ssoGuard) {
        m_ssoGuard = locate<SsoGuard>();
    }
    return *m_ssoGuard;
}

QString LoginDomainState::domainSuffix()
{
    // Reads the configuration on each call: for AppCountry::China the key is
    // companyDomainSuffix.China, otherwise companyDomainSuffix.Global.
    const bool china = appConfig().appCountry() == AppCountry::China;
    return appConfig().configuration().text(china ? "companyDomainSuffix.China" : "companyDomainSuffix.Global");
}

void LoginDomainState::setText(const QString& text)
{
    m_text = text;
    // Blanks count here; the label is trimmed only when it is sent.
    const bool enabled = !text.isEmpty();
    // onChanged fires only when the enabled flag flips, not on every keystroke; a single blank
    // already enables login.
    if (enabled != m_loginEnabled) {
        m_loginEnabled = enabled;
        if (onChanged) {
            onChanged();
        }
    }
}

bool LoginDomainState::onBackKey()
{
    // While a login runs, back does nothing, so the page is not replaced under the running
    // coroutine.
    if (m_pressGuard.isRunning()) {
        return false;
    }
    m_actions.replaceWith({ LoginDestination::emailPage, {}, std::nullopt });
    return false;
}

QCoro::Task<> LoginDomainState::loginPress()
{
    auto hold = m_pressGuard.tryBegin();
    if (!hold) {
        co_return;
    }
    // The weak copy expires when this state is destroyed, so it is checked after each await before
    // members are touched.
    const std::weak_ptr<bool> alive = m_alive;
    co_await m_actions.dismissKeyboard();
    if (alive.expired()) {
        co_return;
    }
    // The label as typed, completed with the suffix; a label that already ends with it gets it again.
    const QString hostname = m_text.trimmed() + domainSuffix();
    m_actions.showBusy(translate(QStringLiteral("login_domain_page__login_dialog_message")));
    auto lookup = authApi().checkIdpByDomain(hostname);
    const IdpLookup found = co_await lookUpIdp(std::move(lookup));
    const auto& result = found.result;
    if (alive.expired()) {
        co_return;
    }
    m_actions.dismissBusy();

    if (found.serviceUnreachable) {
        const bool troubleshoot = co_await askAboutServiceError(m_actions);
        if (!alive.expired() && troubleshoot) {
            co_await m_actions.showTroubleshooting();
        }
        // Either way the user stays here to try another domain.
        co_return;
    }
    // A lookup with no answer, or a provider the guard does not support, falls through to error
    // 207.
    if (result && ssoGuard().isSupported(*result)) {
        co_await m_flow.run(*result);
        co_return;
    }
    const AppError error { 207, translate(QStringLiteral("error_207_login_method_not_supported")) };
    // The guard is released before the error dialog, so login can be pressed again while the
    // dialog shows.
    hold.reset();
    co_await m_actions.showError(error);
}

} // namespace vandrel::screens
