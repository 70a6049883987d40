/*
 * Drives the home screen. start runs once. It registers for lifecycle and power events and loads
 * the avatar. For a viewer it then shows error 208 and stops. For anyone else it also sets up the
 * IP guard and the auto-logout, reports the last interaction and starts the upload executor. A
 * pause stops the executor and sends the auto-logout to the background. A resume refreshes the
 * session, then either restarts that work or shows the session-expired error, whose button logs
 * out. Display on/off events from the power monitor are fed into the lifecycle as real
 * transitions. The destructor undoes what start registered.
 */
#include "app/screens/home/home_page_state.h"

#include "app/plugins/power_monitor/power_monitor.h"
#include "app/screens/home/home_routes.h"
#include "app/screens/home/logout_sequence.h"
#include "app/screens/settings/setting_page.h"
#include "app/screens/task_list/task_page.h"
#include "app/services/api/activity_api.h"
#include "app/services/api/ip_restriction_api.h"
#include "app/services/auth/auth_handler.h"
#include "app/services/config/app_config.h"
#include "app/services/guard/auto_logout.h"
#include "app/services/guard/ip_restriction.h"
#include "app/services/localization/localization.h"
#include "app/services/repository/profile_repository.h"
#include "app/services/upload/task_executor.h"
#include "app/views/common/error_dialog.h"
#include "platform/engine/navigation/navigator.h"

#include <QDateTime>
#include <QTimer>
#include <QtDebug>

namespace vandrel::screens {

using engine::AppLifecycle;
using engine::AppLifecycleState;
using services::translate;

namespace {

// Compared with the signed-in user's role in start.
const QString kViewerRole = QStringLiteral("viewer");

engine::Navigator* navigatorOf(QWidget* context)
{
    auto* navigator = context != nullptr ? engine::Navigator::of(context) : nullptr;
    // Can still return null when there is no root either; every caller checks.
    return navigator != nullptr ? navigator : engine::Navigator::root();
}

void logoutFromHome(bool autoLogout)
{
    // Each logout from home goes through LogoutSequence with the home message, and autoLogout
    // tells it whether the session timed out.
    LogoutSequence::run(translate(QStringLiteral("home_page__logout_dialog_message")), autoLogout);
}

} // namespace

HomePageState::HomePageState(QWidget* context)
    : QObject(context)
    , m_context(context)
    , m_home(m_highLoad, context, [this](bool isCamera, QList<std::shared_ptr<services::VideoEntity>> videos) {
        // The videos chosen on home are handed on to the create page.
        pushToNextPage(isCamera, std::move(videos));
    })
{
    // Relayed so that a newly loaded avatar redraws the page.
    connect(&m_avatar, &AvatarLoader::changed, this, &HomePageState::changed);
}

HomePageState::~HomePageState()
{
    // Unregistered only when start registered it; a state that was never started has nothing to
    // remove.
    if (m_observing) {
        AppLifecycle::instance().removeObserver(this);
        app_plugins::PowerMonitor::removeObserver(this);
    }
    // Only the non-viewer path of start subscribes, so there may be nothing to cancel.
    if (m_ipAccessSubscription) {
        m_ipRestrictionApi->accessResultStream().cancel(*m_ipAccessSubscription);
    }
}

std::optional<services::VandrelUser> HomePageState::user() const
{
    // Can be empty, for example while a logout is removing the profile.
    return m_profileRepository->user();
}

void HomePageState::start()
{
    if (m_started) {
        return;
    }
    // Set before any work, so a second call returns even while the first call's tasks are still
    // running.
    m_started = true;
    AppLifecycle::instance().addObserver(this);
    app_plugins::PowerMonitor::addObserver(this);
    m_observing = true;

    signAndLoadAvatar();

    const auto current = user();
    // A viewer gets only the error dialog: no IP guard, auto-logout, activity report or executor.
    // The observers registered above stay in place.
    if (current && current->role == kViewerRole) {
        // After the first frame, so the dialog opens over a page that is already shown.
        QTimer::singleShot(
            0, this, [this] { showError(208, QStringLiteral("error_208_account_not_allow_upload_video")); });
        return;
    }

    m_ipRestriction->initialize(m_context.data());
    m_ipAccessSubscription
        = m_ipRestrictionApi->accessResultStream().listen([this](const services::AccessIpResult& result) {
              // Only an allowed answer reloads the avatar; refused or unknown answers leave it
              // unchanged.
              if (result.allowed == true) {
                  signAndLoadAvatar();
              }
          });

    // With no token, an empty string goes to the auto-logout and to the report.
    const auto token = m_authHandler->getIdToken().value_or(QString());
    const QString organization = current ? current->organization : QString();
    m_autoLogout->initialize(m_context.data(), &logoutFromHome, organization, token);
    // The API and the token are coroutine parameters, so they stay alive through the await. A
    // failed report is only logged.
    [](std::shared_ptr<services::ActivityApi> api, QString userToken) -> QCoro::Task<void> {
        try {
            co_await api->lastInteraction(userToken);
        } catch (const std::exception& error) {
            qWarning() << "the last-interaction report failed:" << error.what();
        }
    }(m_activityApi.get(), token);
    m_taskExecutor->start();
}

void HomePageState::signAndLoadAvatar()
{
    m_avatar.signAndLoadAvatar();
}

void HomePageState::pushToNextPage(bool isCamera, QList<std::shared_ptr<services::VideoEntity>> videos)
{
    home_routes::openCreatePage(m_context, isCamera, std::move(videos));
}

void HomePageState::taskPress()
{
    if (auto* navigator = navigatorOf(m_context)) {
        navigator->pushRoute(new TaskPage);
    }
}

QCoro::Task<void> HomePageState::settingPress()
{
    auto* navigator = navigatorOf(m_context);
    if (navigator == nullptr) {
        co_return;
    }
    QPointer<HomePageState> self(this);
    // The settings page's result is awaited, then changed makes home redraw from whatever settings
    // left behind.
    co_await navigator->push(new SettingPage);
    if (self) {
        emit changed();
    }
}

void HomePageState::logout(bool autoLogout)
{
    logoutFromHome(autoLogout);
}

void HomePageState::didChangeAppLifecycleState(AppLifecycleState state)
{
    // Only paused and resumed lead to action; other states are ignored.
    if (state == AppLifecycleState::paused) {
        m_autoLogout->enterBackground();
        m_taskExecutor->stop();
    } else if (state == AppLifecycleState::resumed) {
        onResumed();
    }
}

QCoro::Task<void> HomePageState::onResumed()
{
    QPointer<HomePageState> self(this);
    // Held in a local, so the handler is still reachable after the await even if this state is
    // gone.
    auto authHandler = m_authHandler.get();
    try {
        co_await authHandler->refreshAuth();
    } catch (const std::exception& error) {
        qWarning() << "the session could not be refreshed:" << error.what();
    }
    // A pause that arrived during the refresh wins.
    if (!self || AppLifecycle::instance().state() != AppLifecycleState::resumed || LogoutSequence::isRunning()) {
        co_return;
    }
    const auto expiry = authHandler->getIdTokenExpirationTime();
    // Instants, not wall-clock texts: a token's zone must not shift its expiry.
    if (authHandler->isSignedIn() && expiry && expiry->toUTC() > QDateTime::currentDateTimeUtc()) {
        // The executor restarts when the profile allows high-load upload, or when the config is
        // not in high-load mode.
        if (m_profileRepository->isHighLoadUploadEnable() || !m_appConfig->isHighLoad()) {
            m_taskExecutor->start();
        }
        auto autoLogout = m_autoLogout.get();
        co_await autoLogout->enterForeground();
        co_return;
    }
    // Any other case ends at the expired-session dialog; its button logs out.
    co_await showError(206, QStringLiteral("error_206_login_session_expired"));
}

QCoro::Task<void> HomePageState::showError(int code, QString messageKey)
{
    // One such dialog at a time: a second expired resume while one is open adds none.
    if (m_errorDialogOpen) {
        co_return;
    }
    // Raised before the await, so a resume arriving while the dialog is open is refused at once.
    m_errorDialogOpen = true;
    QPointer<HomePageState> self(this);
    const ErrorDialog dialog(m_context, services::AppError { code, translate(messageKey) }, QStringLiteral("OK"),
        [] { logoutFromHome(false); });
    co_await dialog.show();
    // The flag is reset only while this state still exists; a destroyed state has no flag to
    // clear.
    if (self) {
        m_errorDialogOpen = false;
    }
}

void HomePageState::didChangeSessionDisplayState(app_plugins::SessionDisplayState state)
{
    auto& lifecycle = AppLifecycle::instance();
    const auto current = lifecycle.state();
    // Fed through the toolkit's own dispatch, so every observer (the recorder too) sees it as a
    // real change and this page runs its own paused or resumed handling from there.
    if (state != app_plugins::SessionDisplayState::off && current != AppLifecycleState::resumed) {
        lifecycle.handleAppLifecycleStateChanged(AppLifecycleState::inactive);
        lifecycle.handleAppLifecycleStateChanged(AppLifecycleState::resumed);
    } else if (state == app_plugins::SessionDisplayState::off && current != AppLifecycleState::paused) {
        lifecycle.handleAppLifecycleStateChanged(AppLifecycleState::inactive);
        lifecycle.handleAppLifecycleStateChanged(AppLifecycleState::paused);
    }
}

} // namespace vandrel::screens
