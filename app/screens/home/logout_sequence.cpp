/*
 * Runs the logout as one coroutine guarded by two file-level values: a running flag that refuses
 * re-entry, and a counter of every start. The clean-up steps run in order inside a try block.
 * Whether or not they throw, the progress overlay is dismissed and the login page is shown.
 */
#include "app/screens/home/logout_sequence.h"

#include "app/screens/home/home_routes.h"
#include "app/services/auth/auth_handler.h"
#include "app/services/guard/auto_logout.h"
#include "app/services/guard/ip_restriction.h"
#include "app/services/locator/service_locator.h"
#include "app/services/repository/all_repository.h"
#include "app/services/repository/config_repository.h"
#include "app/services/repository/profile_repository.h"
#include "app/services/repository/workspace_group_repository.h"
#include "app/services/upload/task_executor.h"
#include "app/services/upload/task_repository.h"
#include "app/views/common/progress_dialog.h"
#include "platform/engine/navigation/navigator.h"

#include <QtDebug>

namespace vandrel::screens {

using namespace services;

namespace {

// Stays set for the whole run, including while the coroutine is suspended at its awaits; a second
// run returning early depends on that.
bool g_running = false;
quint64 g_started = 0;

} // namespace

bool LogoutSequence::isRunning()
{
    return g_running;
}

quint64 LogoutSequence::startedCount()
{
    return g_started;
}

QCoro::Task<void> LogoutSequence::run(QString progressMessage, bool autoLogout)
{
    if (g_running) {
        co_return;
    }
    g_running = true;
    // Counted before the first await, so code comparing startedCount sees the new logout at once.
    ++g_started;
    try {
        ProgressDialog::show(progressMessage);
        locate<AutoLogout>()->setStatus(AutoLogoutStatus::excludePage);
        locate<IpRestriction>()->pause();
        locate<TaskExecutor>()->stop();
        AllRepository repositories(AllRepository::taskQueueOf(locate<TaskRepository>()), locate<ProfileRepository>(),
            locate<ConfigRepository>(), locate<WorkspaceGroupRepository>());
        co_await repositories.dispose();
        auto authHandler = locate<AuthHandler>();
        co_await authHandler->signOut();
    } catch (const std::exception& error) {
        // The user asked to leave: a failed clean-up still ends on the login page.
        qWarning() << "logout did not finish cleanly:" << error.what();
    }
    ProgressDialog::dismiss();
    // Clears the whole stack so no page of the signed-in session stays under the login page; with
    // no root navigator nothing is shown.
    if (auto* navigator = engine::Navigator::root()) {
        navigator->clearAndShowRoute(home_routes::makeLoginPage(autoLogout));
    }
    g_running = false;
}

} // namespace vandrel::screens
