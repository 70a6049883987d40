/*
 * Builds the service bundle that CreateSettingState works through by looking each service up in
 * the locator. It also wraps one shared high-load helper and the current localization locale in
 * callbacks, so the state can use them without reaching for globals.
 */
#include "app/screens/create/create_setting_state.h"

#include "app/screens/mixin/high_load_mixin.h"

#include "app/services/api/ip_restriction_api.h"
#include "app/services/auth/auth_handler.h"
#include "app/services/config/app_config.h"
#include "app/services/guard/auto_logout.h"
#include "app/services/guard/ip_restriction.h"
#include "app/services/localization/localization.h"
#include "app/services/locator/service_locator.h"
#include "app/services/logger/cloud_logger.h"
#include "app/services/picker/video_picker.h"
#include "app/services/repository/config_repository.h"
#include "app/services/repository/profile_repository.h"
#include "app/services/repository/workspace_group_repository.h"
#include "app/services/upload/task_executor.h"
#include "app/services/upload/task_repository.h"
#include "app/services/video/video_entity_factory.h"

namespace vandrel::screens {

using namespace services;

CreateSettingState::Services CreateSettingState::Services::fromLocator()
{
    Services services;
    services.auth = locate<AuthHandler>();
    services.config = locate<ConfigRepository>();
    services.workspaceGroups = locate<WorkspaceGroupRepository>();
    services.profile = locate<ProfileRepository>();
    services.tasks = locate<TaskRepository>();
    services.executor = locate<TaskExecutor>();
    services.logger = locate<CloudLogger>();
    services.ipRestrictionApi = locate<IpRestrictionApi>();
    services.picker = locate<VideoPicker>();
    services.entities = locate<VideoEntityFactory>();
    // Both callbacks capture the same helper, so a leaveHighLoad call reaches the object that the
    // matching enterHighLoad call changed. Each capture holds a share, which keeps the helper
    // alive as long as this bundle or any copy of it lives.
    auto highLoad = std::make_shared<HighLoadMixin>();
    services.enterHighLoad = [highLoad](bool pauseIpRestriction) { highLoad->enterHighLoad(pauseIpRestriction); };
    services.leaveHighLoad = [highLoad](bool resumeIpRestriction) { highLoad->leaveHighLoad(resumeIpRestriction); };
    // The locale is read on every call, not when the bundle is built, so a language change made
    // later is still picked up.
    services.uiLocale = [] { return Localization::instance().currentLocale(); };
    return services;
}

} // namespace vandrel::screens
