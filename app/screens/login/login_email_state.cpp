/*
 * Holds the e-mail page's logic. The typed address and the consent flag decide whether the login
 * button is active. A press validates the address, looks up the identity provider and replaces the
 * page with the password or SSO page. Services come from the locator on first use and are then
 * kept. Every state change ends in onChanged so the page can redraw, and after each await a weak
 * pointer to m_alive stops the coroutine if the state was destroyed meanwhile.
 */
#include "app/screens/login/login_email_state.h"

#include "app/screens/login/idp_lookup.h"
#include "app/screens/login/service_error_question.h"
#include "app/services/api/auth_api.h"
#include "app/services/api/vandrel_api.h"
#include "app/services/config/app_config.h"
#include "app/services/extension/email_extension.h"
#include "app/services/guard/sso_guard.h"
#include "app/services/localization/localization.h"
#include "app/services/locator/service_locator.h"
#include "platform/plugins/url_launcher/qt_url_launcher.h"

namespace vandrel::screens {

using namespace services;

// A null launcher falls back to a QtUrlLauncher, so m_urlLauncher is never null after
// construction.
LoginEmailState::LoginEmailState(LoginPageActions& actions, std::optional<QString> email, bool autoLogout,
    std::shared_ptr<platform::UrlLauncher> urlLauncher)
    : m_actions(actions)
    , m_autoLogout(autoLogout)
    , m_urlLauncher(urlLauncher ? std::move(urlLauncher) : std::make_shared<platform::QtUrlLauncher>())
{
    // A prefilled address sets m_loginEnabled at once; onChanged is still empty here, so no redraw
    // is requested, and isChina already locates AppConfig.
    if (email) {
        m_text = *email;
        updateButtonStatus();
    }
}

LoginEmailState::~LoginEmailState() = default;

// Locates the config on first use and keeps the shared pointer; authApi and ssoGuard below follow
// the same pattern.
AppConfig& LoginEmailState::appConfig()
{
    if (!m_appConfig) {
        m_appConfig = locate<AppConfig>();
    }
    return *m_appConfig;
}

AuthApi& LoginEmailState::authApi()
{
    if (!m_authApi) {
        m_authApi = locate<AuthApi>();
    }
    return *m_authApi;
}

SsoGuard& LoginEmailState::ssoGuard()
{
    if (!m_ssoGuard) {
        m_ssoGuard = locate<SsoGuard>();
    }
    return *m_ssoGuard;
}

bool LoginEmailState::isChina()
{
    return appConfig().appCountry() == AppCountry::China;
}

void LoginEmailState::setText(const QString& text)
{
    m_text = text;
    updateButtonStatus();
}

void LoginEmailState::privacySwitchClick(bool accepted)
{
    m_privacyAccepted = accepted;
    updateButtonStatus();
}

// Example: in China, the text "a@b" with consent off gives false and turning consent on gives
// true; elsewhere consent is ignored and any non-empty text gives true.
void LoginEmailState::updateButtonStatus()
{
    // Blanks count here; the address is trimmed only when it is sent.
    m_loginEnabled = !m_text.isEmpty() && (!isChina() || m_privacyAccepted);
    if (onChanged) {
        onChanged();
    }
}

// Both document addresses are the public API base from getUrl followed by a fixed path.
QString LoginEmailState::privacyPolicyUrl()
{
    return getUrl(VandrelApi::public_, appConfig()) + QStringLiteral("/policies/privacy-policy-v20211201-capture.html");
}

QString LoginEmailState::privacyAgreementUrl()
{
    return getUrl(VandrelApi::public_, appConfig())
        + QStringLiteral("/policies/user-agreement-v220211201-capture.html");
}

void LoginEmailState::privacyPolicyClick()
{
    // A failed launch is not reported: the user can open the document from the web site.
    m_urlLauncher->launchUrl(QUrl(privacyPolicyUrl()));
}

void LoginEmailState::privacyAgreementClick()
{
    m_urlLauncher->launchUrl(QUrl(privacyAgreementUrl()));
}

// Refused while a login press holds the guard, so a lookup in flight and a page change cannot both
// start.
void LoginEmailState::loginDomainPress()
{
    if (m_pressGuard.isRunning()) {
        return;
    }
    m_actions.replaceWith({ LoginDestination::domainPage, {}, std::nullopt });
}

// A provider the SSO guard supports leads to the SSO page with that result; no result or an
// unsupported one leads to the password page with the trimmed address. If the service was
// unreachable the user is asked first: troubleshooting ends the press there, otherwise routing
// goes on with whatever result exists.
QCoro::Task<> LoginEmailState::loginPress()
{
    // A second press while one runs gets no hold and returns at once.
    auto hold = m_pressGuard.tryBegin();
    if (!hold) {
        co_return;
    }
    // Taken before the first await, so an expired pointer after any await means the members must
    // not be touched.
    const std::weak_ptr<bool> alive = m_alive;
    co_await m_actions.dismissKeyboard();
    if (alive.expired()) {
        co_return;
    }
    const QString email = m_text.trimmed();
    if (!EmailExtension::isValidEmail(email)) {
        const AppError error { 200, translate(QStringLiteral("error_200_invalid_email")) };
        // Released before the error dialog, so the press is not held while the dialog waits to
        // close.
        hold.reset();
        co_await m_actions.showError(error);
        co_return;
    }

    m_actions.showBusy(translate(QStringLiteral("login_email_page__login_dialog_message")));
    auto lookup = authApi().checkIdpByEmail(email);
    const IdpLookup found = co_await lookUpIdp(std::move(lookup));
    const auto& result = found.result;
    if (alive.expired()) {
        co_return;
    }
    m_actions.dismissBusy();

    if (found.serviceUnreachable) {
        const bool troubleshoot = co_await askAboutServiceError(m_actions);
        if (alive.expired()) {
            co_return;
        }
        if (troubleshoot) {
            co_await m_actions.showTroubleshooting();
            co_return;
        }
    }

    if (!result || !ssoGuard().isSupported(*result)) {
        m_actions.replaceWith({ LoginDestination::passwordPage, email, std::nullopt });
    } else {
        m_actions.replaceWith({ LoginDestination::ssoPage, email, result });
    }
}

} // namespace vandrel::screens
