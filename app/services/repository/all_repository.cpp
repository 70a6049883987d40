/*
 * Runs the upload queue's initialise and then the three repositories' initialise in order,
 * stopping at the first false; dispose runs them in the same order. A generation counter raised by
 * dispose makes an initialise that is still awaiting report false instead of going on.
 */
#include "app/services/repository/all_repository.h"

#include "app/services/repository/config_repository.h"
#include "app/services/repository/profile_repository.h"
#include "app/services/repository/workspace_group_repository.h"

namespace vandrel::services {

AllRepository::AllRepository(TaskQueue taskQueue, std::shared_ptr<ProfileRepository> profile,
    std::shared_ptr<ConfigRepository> config, std::shared_ptr<WorkspaceGroupRepository> workspaceGroups)
    : m_taskQueue(std::move(taskQueue))
    , m_profile(std::move(profile))
    , m_config(std::move(config))
    , m_workspaceGroups(std::move(workspaceGroups))
{
}

QCoro::Task<bool> AllRepository::initialize()
{
    // Captured before the first await; a dispose during any await raises m_generation, and the
    // check before the next step then stops the run.
    const auto generation = m_generation;
    // An unset initialize action is skipped, just as dispose skips an unset dispose action.
    if (m_taskQueue.initialize && !co_await m_taskQueue.initialize()) {
        co_return false;
    }
    if (generation != m_generation || !co_await m_profile->initialize()) {
        co_return false;
    }
    if (generation != m_generation || !co_await m_config->initialize()) {
        co_return false;
    }
    if (generation != m_generation || !co_await m_workspaceGroups->initialize()) {
        co_return false;
    }
    // A dispose during the last await still gives false, even though every step succeeded.
    co_return generation == m_generation;
}

QCoro::Task<void> AllRepository::dispose()
{
    // Raised before any await, so a running initialise sees it at its next check.
    ++m_generation;
    if (m_taskQueue.dispose) {
        co_await m_taskQueue.dispose();
    }
    co_await m_profile->dispose();
    co_await m_config->dispose();
    co_await m_workspaceGroups->dispose();
}

} // namespace vandrel::services
