/*
 * Builds a new AllRepository on each call from the locator's task, profile, config and
 * workspace-group services, with the task repository wrapped as its queue.
 */
#include "app/screens/locate_all_repository.h"

#include "app/services/locator/service_locator.h"
#include "app/services/repository/config_repository.h"
#include "app/services/repository/profile_repository.h"
#include "app/services/repository/workspace_group_repository.h"
#include "app/services/upload/task_repository.h"

namespace vandrel::screens {

std::shared_ptr<services::AllRepository> locateAllRepository()
{
    using namespace services;
    return std::make_shared<AllRepository>(AllRepository::taskQueueOf(locate<TaskRepository>()),
        locate<ProfileRepository>(), locate<ConfigRepository>(), locate<WorkspaceGroupRepository>());
}

} // namespace vandrel::screens
