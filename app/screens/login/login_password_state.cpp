/*
 * Drives the password page: it keeps the typed password and the hidden and enabled flags, reports
 * each change through onChanged, and runs the presses that leave the page. Each press first takes
 * the PressGuard and dismisses the keyboard. The sign-in then checks the network, shows the busy
 * overlay, signs in and passes the outcome to openSignedInSession or discardSignIn. After each
 * await, a weak pointer to m_alive tells whether the state was destroyed meanwhile, and if it was,
 * the coroutine returns.
 */
#include "app/screens/login/login_password_state.h"

#include "app/screens/login/signed_in_session.h"

#include "app/screens/locate_all_repository.h"
#include "app/services/api/activity_api.h"
#include "app/services/auth/auth_handler.h"
#include "app/services/extension/email_extension.h"
#include "app/services/localization/localization.h"
#include "app/services/locator/service_locator.h"
#include "app/services/network/network_monitor.h"
#include "app/services/upload/task_repository.h"
#include "app/services/utility/device_info.h"
#include "platform/plugins/package_info/package_info.h"

namespace vandrel::screens {

using namespace services;

namespace {

// Maps a sign-in outcome to the code and text the user sees: a wrong user or password gives 201, a
// network failure gives 202, and both success and fail fall through to the generic 203.
AppError errorFor(AuthHandlerSignInResult result)
{
    switch (result) {
    case AuthHandlerSignInResult::userOrPasswordWrong:
        return { 201, translate(QStringLiteral("error_201_user_or_password_wrong")) };
    case AuthHandlerSignInResult::networkFailed:
        return { 202, translate(QStringLiteral("error_202_network_failed")) };
    case AuthHandlerSignInResult::success:
    case AuthHandlerSignInResult::fail:
        break;
    }
    return { 203, translate(QStringLiteral("error_203_login_failed")) };
}

// Not awaited by the sign-in: a report that fails changes nothing for the user.
QCoro::Task<> recordLoginActivity(std::shared_ptr<ActivityApi> api, QString email, QString userId)
{
    // The arguments are taken by value, so the report owns its api pointer and strings even after
    // loginPress has returned.
    try {
        const QString hardware = DeviceInfo::computerName();
        const auto package = platform::PackageInfo::fromPlatform();
        const QString os = QStringLiteral("windows ") + DeviceInfo::osVersion();
        co_await api->loginActivity(email, hardware, os, userId, package.version);
    } catch (...) {
        // The report is best effort.
    }
}

} // namespace

LoginPasswordState::LoginPasswordState(LoginPageActions& actions, QString email)
    : m_actions(actions)
    , m_email(std::move(email))
{
}

LoginPasswordState::~LoginPasswordState() = default;

// Located on the first call and kept for the state's lifetime; the three accessors below follow
// the same pattern.
AuthHandler& LoginPasswordState::authHandler()
{
    if (!m_authHandler) {
        m_authHandler = locate<AuthHandler>();
    }
    return *m_authHandler;
}

TaskRepository& LoginPasswordState::taskRepository()
{
    if (!m_taskRepository) {
        m_taskRepository = locate<TaskRepository>();
    }
    return *m_taskRepository;
}

NetworkMonitor& LoginPasswordState::networkMonitor()
{
    if (!m_networkMonitor) {
        m_networkMonitor = locate<NetworkMonitor>();
    }
    return *m_networkMonitor;
}

ActivityApi& LoginPasswordState::activityApi()
{
    if (!m_activityApi) {
        m_activityApi = locate<ActivityApi>();
    }
    return *m_activityApi;
}

QString LoginPasswordState::greeting() const
{
    return translate(QStringLiteral("login_password_page__greeting_line_1"),
        { { QStringLiteral("name"), EmailExtension::guessEmailName(m_email) } });
}

void LoginPasswordState::changed()
{
    if (onChanged) {
        onChanged();
    }
}

void LoginPasswordState::passwordOnChange(const QString& text)
{
    // Sent exactly as typed: blanks are a password too.
    m_password = text;
    // Any non-empty text enables the button, so a password of only spaces, such as "   ", enables
    // it too.
    m_loginEnabled = !text.isEmpty();
    changed();
}

void LoginPasswordState::passwordHideToggle()
{
    m_passwordHidden = !m_passwordHidden;
    changed();
}

QCoro::Task<> LoginPasswordState::forgetPress()
{
    // Returns at once when another operation of the page holds the guard; otherwise the hold lasts
    // until the coroutine ends.
    const auto hold = m_pressGuard.tryBegin();
    if (!hold) {
        co_return;
    }
    const std::weak_ptr<bool> alive = m_alive;
    co_await m_actions.dismissKeyboard();
    if (!alive.expired()) {
        m_actions.replaceWith({ LoginDestination::forgotPage, m_email, std::nullopt });
    }
}

QCoro::Task<bool> LoginPasswordState::onBackKey()
{
    const auto hold = m_pressGuard.tryBegin();
    if (!hold) {
        co_return false;
    }
    const std::weak_ptr<bool> alive = m_alive;
    co_await m_actions.dismissKeyboard();
    if (!alive.expired()) {
        m_actions.replaceWith({ LoginDestination::emailPage, m_email, std::nullopt });
    }
    // Always false, so the platform's own back action never runs, whether or not the page was
    // replaced.
    co_return false;
}

QCoro::Task<> LoginPasswordState::loginPress()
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
    // Offline the attempt is not even made: no overlay, no request.
    if (!networkMonitor().isConnected()) {
        const AppError error = errorFor(AuthHandlerSignInResult::networkFailed);
        // The guard is released before the dialog, so the page answers again as soon as the dialog
        // closes.
        hold.reset();
        co_await m_actions.showError(error);
        co_return;
    }

    m_actions.showBusy(translate(QStringLiteral("login_password_page__login_dialog_message")));
    auto& auth = authHandler();
    auto& tasks = taskRepository();
    // A shared pointer of its own, so the activity report can keep the API after the state is
    // gone.
    auto activity = m_activityApi ? m_activityApi : locate<ActivityApi>();
    // Address and password are copied before the awaits, and the copies, not the members, are used
    // after them.
    const QString email = m_email;
    const QString password = m_password;
    const auto repositories = locateAllRepository();

    auto result = AuthHandlerSignInResult::fail;
    try {
        result = co_await auth.signInWithEmailAndPassword(email, password);
    } catch (...) {
        // Whatever the session threw is a failed sign-in; its text is not for the user.
        result = AuthHandlerSignInResult::fail;
    }
    // Only a success whose repositories load and whose old queue is cleared leads home; every
    // other outcome, including a success whose repositories fail to load, falls to discardSignIn
    // below.
    if (co_await openSignedInSession(result, *repositories, tasks)) {
        if (alive.expired()) {
            co_return;
        }
        m_actions.dismissBusy();
        // Sent with the signed-in user's id, or an empty string when the handler has none.
        recordLoginActivity(std::move(activity), email, auth.getId().value_or(QString()));
        m_actions.replaceWith({ LoginDestination::home, email, std::nullopt });
        co_return;
    }

    // Disposes the repositories, and signs out again if the sign-in itself succeeded, before the
    // error is shown.
    co_await discardSignIn(result, *repositories, auth);
    if (alive.expired()) {
        co_return;
    }
    m_actions.dismissBusy();
    // Here a success that could not open its session also maps to 203.
    const AppError error = errorFor(result);
    hold.reset();
    co_await m_actions.showError(error);
}

} // namespace vandrel::screens
