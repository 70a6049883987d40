#pragma once

#include "app/views/common/lazy_service.h"

#include <QtGlobal>

#include <optional>

namespace vandrel::services {
class AppConfig;
class AutoLogout;
class IpRestriction;
class ProfileRepository;
class TaskExecutor;
} // namespace vandrel::services

namespace vandrel::screens {

// High-load mode around a page that loads the machine and keeps the user on it (recorder, file
// dialog, editor): the auto-logout guard stops counting, IP checks may pause, and uploads stop
// unless the user allowed them under high load. There is no nesting: every leave ends the mode.
//
// A logout can close the heavy page (it clears every page); leaving then only ends the mode: the
// logout set the guards aside and stopped the uploads for the signed-out user, and the next home
// starts them again.
class HighLoadMixin {
public:
    void enterHighLoad(bool pauseIpRestriction = false);
    // The executor always starts again: it does nothing when already running or with nothing queued.
    void leaveHighLoad(bool resumeIpRestriction = false);

private:
    bool sessionEndedSinceEnter() const;

    // The logouts begun when the mode was entered.
    std::optional<quint64> m_logoutsAtEnter;
    LazyService<services::AppConfig> m_appConfig;
    LazyService<services::AutoLogout> m_autoLogout;
    LazyService<services::IpRestriction> m_ipRestriction;
    LazyService<services::ProfileRepository> m_profileRepository;
    LazyService<services::TaskExecutor> m_taskExecutor;
};

} // namespace vandrel::screens
