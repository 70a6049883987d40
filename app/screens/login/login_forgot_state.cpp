/*
 * Holds the forgot-password logic. Non-blank field text enables the reset button. A press checks
 * the network, validates the trimmed address and asks the auth API to mail a reset link in the
 * current locale's language. Success shows a message and returns to the password page; any
 * failure, including a thrown request, shows a single error. Services are located on first use.
 */
#include "app/screens/login/login_forgot_state.h"

#include "app/services/api/auth_api.h"
#include "app/services/extension/email_extension.h"
#include "app/services/localization/localization.h"
#include "app/services/locator/service_locator.h"
#include "app/services/network/network_monitor.h"

namespace vandrel::screens {

using namespace services;

// The field starts with the carried address, and m_email stays as it is for the way back;
// m_resetEnabled keeps its initial true until the first edit.
LoginForgotState::LoginForgotState(LoginPageActions& actions, QString email)
    : m_actions(actions)
    , m_email(std::move(email))
    , m_text(m_email)
{
}

LoginForgotState::~LoginForgotState() = default;

NetworkMonitor& LoginForgotState::networkMonitor()
{
    if (!m_networkMonitor) {
        m_networkMonitor = locate<NetworkMonitor>();
    }
    return *m_networkMonitor;
}

AuthApi& LoginForgotState::authApi()
{
    if (!m_authApi) {
        m_authApi = locate<AuthApi>();
    }
    return *m_authApi;
}

void LoginForgotState::emailOnChange(const QString& text)
{
    m_text = text;
    // Example: "  " disables the button and " a " enables it; whether the address is valid is only
    // checked on a press.
    m_resetEnabled = !text.trimmed().isEmpty();
    if (onChanged) {
        onChanged();
    }
}

// Ignored while a reset press holds the guard; yields false on every path.
QCoro::Task<bool> LoginForgotState::onBackKey()
{
    const auto hold = m_pressGuard.tryBegin();
    if (!hold) {
        co_return false;
    }
    co_return co_await leaveToPasswordPage();
}

QCoro::Task<bool> LoginForgotState::leaveToPasswordPage()
{
    const std::weak_ptr<bool> alive = m_alive;
    co_await m_actions.dismissKeyboard();
    if (!alive.expired()) {
        m_actions.replaceWith({ LoginDestination::passwordPage, m_email, std::nullopt });
    }
    co_return false;
}

QCoro::Task<> LoginForgotState::resetPress()
{
    auto hold = m_pressGuard.tryBegin();
    if (!hold) {
        co_return;
    }
    const std::weak_ptr<bool> alive = m_alive;
    co_await m_actions.dismissKeyboard();
    if (alive.expired()) {
        co_return;
    }
    // The network comes first: offline even an invalid address gets the network error.
    if (!networkMonitor().isConnected()) {
        const AppError error { 202, translate(QStringLiteral("error_202_network_failed")) };
        hold.reset();
        co_await m_actions.showError(error);
        co_return;
    }
    const QString email = m_text.trimmed();
    if (!EmailExtension::isValidEmail(email)) {
        const AppError error { 200, translate(QStringLiteral("error_200_invalid_email")) };
        hold.reset();
        co_await m_actions.showError(error);
        co_return;
    }

    m_actions.showBusy(translate(QStringLiteral("login_forgot_page__process_dialog_message")));
    std::optional<bool> sent;
    // Any exception from the request counts as not sent, the same as a false or empty reply.
    try {
        const QString language = Localization::instance().currentLocale().toLanguageTag();
        sent = co_await authApi().requestPasswordResetEmail(email, language);
    } catch (...) {
        sent.reset();
    }
    if (alive.expired()) {
        co_return;
    }
    m_actions.dismissBusy();
    if (sent.value_or(false)) {
        const QString message = translate(QStringLiteral("login_forgot_page__success_dialog_message"));
        const QString title = translate(QStringLiteral("login_forgot_page__success_dialog_title"));
        const std::optional<QString> noCancel;
        co_await m_actions.showMessage(message, title, noCancel, QStringLiteral("OK"));
        // On success the hold is kept through the dialog and the move back, so no second press can
        // start meanwhile.
        if (!alive.expired()) {
            co_await leaveToPasswordPage();
        }
        co_return;
    }
    const AppError error { 204, translate(QStringLiteral("error_204_password_recovery_failed")) };
    hold.reset();
    co_await m_actions.showError(error);
}

} // namespace vandrel::screens
