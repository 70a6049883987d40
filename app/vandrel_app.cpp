#include "app/vandrel_app.h"

#include "app/services/api/api_scanner.h"
#include "app/services/api/restfu_organization_setting_api.h"
#include "app/services/api/restful_activity_api.h"
#include "app/services/api/restful_auth_api.h"
#include "app/services/api/restful_ip_restriction_api.h"
#include "app/services/api/restful_log_api.h"
#include "app/services/api/restful_profile_api.h"
#include "app/services/api/restful_sign_api.h"
#include "app/services/api/restful_workflow_api.h"
#include "app/services/api/restful_workspace_group_api.h"
#include "app/services/api/url_config_api.h"
#include "app/services/auth/auth_handler.h"
#include "app/services/config/app_config.h"
#include "app/services/locator/service_locator.h"
#include "app/services/logger/elastic_cloud_logger.h"
#include "app/services/media/ffmpeg_media_processor_windows.h"
#include "app/services/repository/temporary_config_repository.h"
#include "app/services/repository/temporary_profile_repository.h"
#include "app/services/repository/temporary_workspace_group_repository.h"
#include "app/services/storage/local_storage.h"
#include "app/services/storage/secure_local_storage.h"
#include "app/services/upload/permanent_task_repository.h"

#include "platform/engine/navigation/navigator.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vandrel::app {

using namespace services;

namespace {

// Error reports keep the end of their message, where the failure is.
constexpr int kCloudLogMessageLimit = 4000;

} // namespace

VandrelApp::VandrelApp(std::shared_ptr<AppConfig> config)
    : m_config(std::move(config))
{
    registerServices(ServiceLocator::instance(), m_config);
}

void VandrelApp::registerServices(ServiceLocator& locator, std::shared_ptr<AppConfig> config)
{
    locator.registerSingleton<AppConfig>(config);
    locator.registerSingleton<AuthApi>(std::make_shared<RestfulAuthApi>(config));
    locator.registerSingleton<ConfigApi>(std::make_shared<UrlConfigApi>(config));
    locator.registerSingleton<WorkspaceGroupApi>(std::make_shared<RestfulWorkspaceGroupApi>(config));
    locator.registerSingleton<ProfileApi>(std::make_shared<RestfulProfileApi>(config));
    locator.registerSingleton<SignApi>(std::make_shared<RestfulSignApi>(config));
    locator.registerSingleton<WorkflowApi>(std::make_shared<RestfulWorkflowApi>(config));
    locator.registerSingleton<OrganizationSettingApi>(std::make_shared<RestfuOrganizationSettingApi>(config));
    locator.registerSingleton<LogApi>(std::make_shared<RestfulLogApi>(config));
    locator.registerSingleton<IpRestrictionApi>(std::make_shared<RestfulIpRestrictionApi>(config));
    locator.registerSingleton<ActivityApi>(std::make_shared<RestfulActivityApi>(config));
    locator.registerSingleton<ApiScanner>(std::make_shared<ApiScanner>(config));
    locator.registerSingleton<LocalStorage>(SecureLocalStorage::create(*config));
    locator.registerSingleton<MediaProcessor>(std::make_shared<FFmpegMediaProcessorWindows>());

    // The session and the local store come from their own rows; until both are registered the
    // services built on them cannot be.
    const bool haveSession = locator.isRegistered<AuthHandler>() && locator.isRegistered<LocalStorage>();

    if (haveSession) {
        locator.registerSingleton<CloudLogger>(std::make_shared<ElasticCloudLogger>(
            locator.get<AuthHandler>(), locator.get<LogApi>(), locator.get<AppConfig>(), kCloudLogMessageLimit));
    }

    if (haveSession) {
        locator.registerSingleton<ProfileRepository>(std::make_shared<TemporaryProfileRepository>(
            locator.get<LocalStorage>(), locator.get<AuthHandler>(), locator.get<ProfileApi>()));
        locator.registerSingleton<WorkspaceGroupRepository>(std::make_shared<TemporaryWorkspaceGroupRepository>(
            locator.get<AuthHandler>(), locator.get<LocalStorage>(), locator.get<WorkspaceGroupApi>()));
        locator.registerSingleton<ConfigRepository>(
            std::make_shared<TemporaryConfigRepository>(locator.get<LocalStorage>(), locator.get<ConfigApi>()));
    }
    locator.registerSingleton<TaskRepository>(std::make_shared<PermanentTaskRepository>(locator.get<LocalStorage>()));
}

QWidget* VandrelApp::build()
{
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("vandrel_app"));
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* navigator = new engine::Navigator(root);
    layout->addWidget(navigator);
    engine::Navigator::setRoot(navigator);
    // The first page until the splash page lands.
    auto* first = new QLabel(QStringLiteral("Vandrel Capture"));
    first->setObjectName(QStringLiteral("splash_page"));
    first->setAlignment(Qt::AlignCenter);
    navigator->pushRoute(first);
    m_root = root;
    return root;
}

} // namespace vandrel::app
