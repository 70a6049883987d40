/*
 * Implements the idle-session guard as a small state machine. initialize reads the organisation's
 * auto-logout permission and timeout, then follows the task executor. setStatus moves between idle
 * and the excluded states, and only idle keeps an expiry and an armed warning timer. When the
 * warning fires, warn shows the countdown dialog and then either returns to idle or runs the
 * logout action. enterBackground and enterForeground carry the expiry across a stay away. Each
 * coroutine keeps the shared alive flag and the generation, so a destroyed guard or a later
 * sign-in makes it return without touching state.
 */
#include "app/services/guard/auto_logout_impl.h"

#include "app/services/api/organization_setting_api.h"
#include "app/services/guard/auto_logout_dialog_presenter.h"

#include <QDebug>

#include <algorithm>

namespace vandrel::services {

// Returns the enumerator's own name; the empty return is reached only for a value outside the
// enumeration.
QString autoLogoutStatusName(AutoLogoutStatus status)
{
    switch (status) {
    case AutoLogoutStatus::disable:
        return QStringLiteral("disable");
    case AutoLogoutStatus::idle:
        return QStringLiteral("idle");
    case AutoLogoutStatus::taskRunning:
        return QStringLiteral("taskRunning");
    case AutoLogoutStatus::excludePage:
        return QStringLiteral("excludePage");
    case AutoLogoutStatus::excludePageAndTaskRunning:
        return QStringLiteral("excludePageAndTaskRunning");
    }
    return {};
}

AutoLogoutImpl::AutoLogoutImpl(std::shared_ptr<TaskExecutor> taskExecutor,
    std::shared_ptr<OrganizationSettingApi> organizationSettingApi,
    std::shared_ptr<AutoLogoutDialogPresenter> presenter, std::shared_ptr<Clock> clock)
    : m_taskExecutor(std::move(taskExecutor))
    , m_organizationSettingApi(std::move(organizationSettingApi))
    , m_presenter(std::move(presenter))
    , m_clock(std::move(clock))
{
}

// Clearing alive first lets suspended initialize and warn coroutines see the destruction when they
// resume. Removing the listener stops the executor from calling into a destroyed object.
AutoLogoutImpl::~AutoLogoutImpl()
{
    *m_alive = false;
    if (m_executorListener) {
        m_taskExecutor->removeListener(*m_executorListener);
    }
}

QCoro::Task<void> AutoLogoutImpl::initialize(
    QPointer<QObject> context, LogoutAction logout, QString organizationId, QString userToken)
{
    // alive is held in a local shared pointer because this may be destroyed during the await. The
    // generation is compared afterwards: if another initialize ran meanwhile (say 3 becomes 4),
    // this call returns without writing anything.
    const auto alive = m_alive;
    const auto generation = ++m_generation;
    // A warning armed for an earlier sign-in must not fire into this one.
    stopTimer(false);

    std::optional<VandrelOrganizationSetting> settings;
    try {
        // A failed request is only logged; settings stays empty, so the guard ends up disabled
        // below.
        settings = co_await m_organizationSettingApi->getOrganizationSettingWithUserToken(organizationId, userToken);
    } catch (const std::exception& e) {
        qWarning() << "Organisation settings failed:" << e.what();
    }
    if (!*alive || generation != m_generation) {
        co_return;
    }

    const std::optional<VandrelOrganizationCustomizedPermissions> permissions
        = settings ? settings->customizedPermissions : std::nullopt;
    // Missing settings or permissions count as not allowed. An allowed guard's status is cleared
    // to none, so the setStatus at the end is not swallowed by a disable or an equal status left
    // from an earlier sign-in.
    const bool allowed = permissions && permissions->allowAutoLogout == true;
    m_status = allowed ? std::nullopt : std::optional(AutoLogoutStatus::disable);
    // The timeout comes in minutes: 15 gives 900 seconds; a missing or negative value gives 0, so
    // the warning is due at once on idle.
    const int minutes = permissions && permissions->autoLogoutTimeout ? *permissions->autoLogoutTimeout : 0;
    m_timeoutSeconds = std::max(0, minutes) * 60;
    m_context = context;
    m_logout = std::move(logout);

    // The listener is added only once across repeated sign-ins. The direct call applies the
    // executor's present state, since no change event may follow.
    if (!m_executorListener) {
        m_executorListener = m_taskExecutor->addListener([this] { onExecutorChanged(); });
    }
    onExecutorChanged();
}

void AutoLogoutImpl::onExecutorChanged()
{
    setStatus(
        m_taskExecutor->status() == TaskExecutorStatus::idle ? AutoLogoutStatus::idle : AutoLogoutStatus::taskRunning);
}

void AutoLogoutImpl::setStatus(AutoLogoutStatus status)
{
    // Disable holds until the next initialize. A repeated status does nothing, so an idle-to-idle
    // call never restarts the count.
    if (m_status == AutoLogoutStatus::disable || m_status == status) {
        return;
    }
    switch (status) {
    case AutoLogoutStatus::idle:
        // If the executor still runs, the task is the exclusion that remains; otherwise the page
        // is. The timer stays stopped either way.
        if (m_status == AutoLogoutStatus::excludePageAndTaskRunning) {
            // Only one of the two exclusions ended.
            m_status = m_taskExecutor->status() == TaskExecutorStatus::running ? AutoLogoutStatus::taskRunning
                                                                               : AutoLogoutStatus::excludePage;
        } else {
            // From none, taskRunning or excludePage, idle starts a full new count.
            startTimer();
            m_status = AutoLogoutStatus::idle;
        }
        break;
    case AutoLogoutStatus::taskRunning:
    case AutoLogoutStatus::excludePage:
        // A second exclusion on top of a first combines them; the timer already stopped when the
        // first began.
        if (m_status == AutoLogoutStatus::excludePage || m_status == AutoLogoutStatus::taskRunning
            || m_status == AutoLogoutStatus::excludePageAndTaskRunning) {
            m_status = AutoLogoutStatus::excludePageAndTaskRunning;
        } else {
            // Leaving idle or none stops the warning and drops the expiry, so isExpired is false
            // while excluded.
            stopTimer(false);
            m_status = status;
        }
        break;
    case AutoLogoutStatus::disable:
    case AutoLogoutStatus::excludePageAndTaskRunning:
        // The count runs only while idle; a warning left armed would fire into a state that
        // excludes it.
        stopTimer(false);
        m_status = status;
        break;
    }
}

void AutoLogoutImpl::startTimer()
{
    // With 900 s the expiry is now plus 900 s and the warning comes after 840 s; a 30 s timeout
    // clamps the delay to 0.
    m_expiry = m_clock->now().addSecs(m_timeoutSeconds);
    // A new expiry needs its own warning: one armed for the old expiry would warn too early.
    m_warningTimer.reset();
    const auto delay = std::chrono::seconds(std::max(0, m_timeoutSeconds - kCountdownSeconds));
    m_warningTimer = m_clock->singleShot(delay, [this] { warn(); });
}

// Only enterBackground keeps the expiry, so enterForeground can still compare it with the clock.
void AutoLogoutImpl::stopTimer(bool keepExpiry)
{
    m_warningTimer.reset();
    if (!keepExpiry) {
        m_expiry.reset();
    }
}

QCoro::Task<void> AutoLogoutImpl::warn()
{
    const auto alive = m_alive;
    const auto generation = m_generation;
    m_warningTimer.reset();
    // The dialog counts as an excluded page: marking it stops the count and clears the expiry
    // while it shows.
    setStatus(AutoLogoutStatus::excludePage);
    std::optional<AutoLogoutDialogResult> result;
    try {
        result = co_await m_presenter->show(m_context, kCountdownSeconds);
    } catch (const std::exception& e) {
        qWarning() << "Auto-logout dialog failed:" << e.what();
    }
    if (!*alive || generation != m_generation) {
        co_return;
    }
    // No result means the user stayed or the dialog threw; returning to idle starts a fresh full
    // timeout.
    if (!result) {
        setStatus(AutoLogoutStatus::idle);
        co_return;
    }
    // Only a countdown that ran out counts as automatic; the user's own choice passes false.
    logout(*result == AutoLogoutDialogResult::autoLogout);
}

void AutoLogoutImpl::enterBackground()
{
    // Only an idle session has a count to carry over.
    if (m_status == AutoLogoutStatus::idle) {
        stopTimer(true);
    }
}

QCoro::Task<void> AutoLogoutImpl::enterForeground()
{
    if (m_status != AutoLogoutStatus::idle) {
        co_return;
    }
    // With expiry 10:15, a return at 10:20 logs out; a return at 10:10 restarts a full timeout
    // from now, not the 5 minutes left.
    if (isExpired()) {
        logout(true);
    } else {
        startTimer();
    }
}

bool AutoLogoutImpl::isExpired() const
{
    // Without an expiry the session is never expired; an expiry equal to now is not yet past.
    return m_expiry.has_value() && *m_expiry < m_clock->now();
}

void AutoLogoutImpl::logout(bool automatic)
{
    // The action may re-initialise the guard; call a copy.
    const auto action = m_logout;
    // The local copy keeps the function alive even if m_logout is replaced while it runs.
    if (action) {
        action(automatic);
    }
}

} // namespace vandrel::services
