/*
 * Runs high-load mode around a heavy page. Entering records the logout count, excludes the page
 * from auto-logout, may pause IP checks, sets the config flag and stops uploads unless they are
 * allowed under high load. Leaving undoes all of that, unless a logout ran or began since
 * entering; then it only clears the flag.
 */
#include "app/screens/mixin/high_load_mixin.h"

#include "app/screens/home/logout_sequence.h"

#include "app/services/config/app_config.h"
#include "app/services/guard/auto_logout.h"
#include "app/services/guard/ip_restriction.h"
#include "app/services/repository/profile_repository.h"
#include "app/services/upload/task_executor.h"

namespace vandrel::screens {

using services::AutoLogoutStatus;

bool HighLoadMixin::sessionEndedSinceEnter() const
{
    // Before any enter the optional is empty, so only a running logout counts.
    return LogoutSequence::isRunning() || (m_logoutsAtEnter && *m_logoutsAtEnter != LogoutSequence::startedCount());
}

void HighLoadMixin::enterHighLoad(bool pauseIpRestriction)
{
    m_logoutsAtEnter = LogoutSequence::startedCount();
    m_autoLogout->setStatus(AutoLogoutStatus::excludePage);
    if (pauseIpRestriction) {
        m_ipRestriction->pause();
    }
    m_appConfig->setHighLoad(true);
    if (!m_profileRepository->isHighLoadUploadEnable()) {
        m_taskExecutor->stop();
    }
}

void HighLoadMixin::leaveHighLoad(bool resumeIpRestriction)
{
    if (sessionEndedSinceEnter()) {
        m_appConfig->setHighLoad(false);
        return;
    }
    m_autoLogout->setStatus(AutoLogoutStatus::idle);
    if (resumeIpRestriction) {
        m_ipRestriction->resume();
    }
    m_appConfig->setHighLoad(false);
    m_taskExecutor->start();
}

} // namespace vandrel::screens
