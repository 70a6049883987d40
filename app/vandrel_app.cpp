/*
 * Composes the application's services in the process-wide ServiceLocator and builds its root
 * widget. The constructor registers everything at once. registerServices puts each service in only
 * after the ones it fetches from the locator, and holds back everything that needs a signed-in
 * session until both AuthHandler and LocalStorage are registered. The country setting chooses
 * between two auth handlers and two file stores. build makes a parentless root holding a
 * Navigator, sets it as the root navigator and opens the splash page.
 */
#include "app/vandrel_app.h"

#include "app/screens/guard/auto_logout_countdown_presenter.h"
#include "app/screens/guard/ip_restriction_notice_presenter.h"
#include "app/screens/picker/progress_dialog_overlay.h"
#include "app/screens/splash/splash_page.h"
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
#include "app/services/auth/authing_authhandler.h"
#include "app/services/auth/cloud_platform_options.h"
#include "app/services/auth/firebase_authhandler.h"
#include "app/services/config/app_config.h"
#include "app/services/guard/aes_sso_guard.h"
#include "app/services/guard/auto_logout_impl.h"
#include "app/services/guard/ip_restriction_impl.h"
#include "app/services/locator/service_locator.h"
#include "app/services/logger/elastic_cloud_logger.h"
#include "app/services/media/ffmpeg_media_processor_windows.h"
#include "app/services/media/ffmpeg_setup.h"
#include "app/services/media/media_processor.h"
#include "app/services/network/network_monitor_impl.h"
#include "app/services/picker/video_picker_impl_windows.h"
#include "app/services/repository/temporary_config_repository.h"
#include "app/services/repository/temporary_profile_repository.h"
#include "app/services/repository/temporary_workspace_group_repository.h"
#include "app/services/storage/local_storage.h"
#include "app/services/storage/secure_local_storage.h"
#include "app/services/upload/manual_task_executor.h"
#include "app/services/upload/permanent_task_repository.h"
#include "app/services/video/video_entity_factory.h"
#include "app/services/video/video_thumbnail_desktop.h"
#include "platform/plugins/connectivity/qt_connectivity.h"
#include "platform/plugins/file_dialog/qt_file_open_dialog.h"
#include "platform/plugins/frame_extraction/ffmpeg_frame_extractor.h"

#include "app/services/upload/ali_cloud_filestore.h"
#include "app/services/upload/firebase_cloud_filestore.h"
#include "platform/cloud/firebase_app.h"

#include <QApplication>

#include "platform/engine/navigation/navigator.h"

#include <QVBoxLayout>

namespace vandrel::app {

using namespace services;

namespace {

// Error reports keep the end of their message, where the failure is.
constexpr int kCloudLogMessageLimit = 4000;

// The frame extractor's FFmpeg: the installation's programs, once its own set-up has them in place.
platform::FFmpegFrameExtractor::ProgramSource installedFFmpeg()
{
    // One set-up object is shared by every call of the returned source. Each call waits on it, and
    // a failed wait gives no programs.
    auto setup = std::make_shared<FFmpegSetup>();
    return [setup]() -> QCoro::Task<std::optional<platform::FFmpegFrameExtractor::Programs>> {
        if (!co_await setup->wait()) {
            co_return std::nullopt;
        }
        co_return platform::FFmpegFrameExtractor::Programs { setup->location().ffmpegPath(),
            setup->location().ffprobePath() };
    };
}

// The window that owns the file dialog: the active one, else the first visible top-level window.
QWidget* mainWindow()
{
    // Prefers the active window. Otherwise it takes the first visible window with no parent, or
    // null when nothing is visible.
    if (auto* active = QApplication::activeWindow()) {
        return active;
    }
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->parentWidget() == nullptr) {
            return widget;
        }
    }
    return nullptr;
}

} // namespace

VandrelApp::VandrelApp(std::shared_ptr<AppConfig> config)
    : m_config(std::move(config))
{
    // Registration runs in the constructor, so the locator is filled before build is called.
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
    locator.registerSingleton<NetworkMonitor>(
        std::make_shared<NetworkMonitorImpl>(std::make_shared<platform::QtConnectivity>()));
    // LocalStorage is created from the config itself.
    locator.registerSingleton<LocalStorage>(SecureLocalStorage::create(*config));
    locator.registerSingleton<MediaProcessor>(std::make_shared<FFmpegMediaProcessorWindows>());

    locator.registerSingleton<SsoGuard>(std::make_shared<AesSsoGuard>(config->configuration()));
    // Both auth handlers take LocalStorage, so AuthHandler is registered only when LocalStorage
    // is.
    if (locator.isRegistered<LocalStorage>()) {
        // The Global country uses the cloud platform's default app, creating it from the
        // configuration's options if it does not exist yet.
        if (config->appCountry() == AppCountry::Global) {
            // main initialises the cloud platform first; a composition without main (tests) gets it here.
            auto platformApp = platform::cloud::FirebaseApp::hasDefaultApp()
                ? platform::cloud::FirebaseApp::defaultApp()
                : platform::cloud::FirebaseApp::initializeApp(cloudPlatformOptions(config->configuration()));
            locator.registerSingleton<AuthHandler>(
                std::make_shared<FirebaseAuthhandler>(locator.get<LocalStorage>(), platformApp));
        } else {
            locator.registerSingleton<AuthHandler>(
                std::make_shared<AuthingAuthhandler>(config, locator.get<LocalStorage>()));
        }
    }

    // The session and the local store come from their own rows; until both are registered the
    // services built on them cannot be.
    const bool haveSession = locator.isRegistered<AuthHandler>() && locator.isRegistered<LocalStorage>();

    if (haveSession) {
        // IP restriction and the cloud logger both need the session, so they share the first
        // haveSession block.
        locator.registerSingleton<IpRestriction>(
            std::make_shared<IpRestrictionImpl>(locator.get<AuthHandler>(), locator.get<IpRestrictionApi>(),
                locator.get<NetworkMonitor>(), std::make_shared<screens::IpRestrictionNoticePresenter>()));
        // The message limit is passed to the logger, which keeps the end of longer messages.
        locator.registerSingleton<CloudLogger>(std::make_shared<ElasticCloudLogger>(
            locator.get<AuthHandler>(), locator.get<LogApi>(), locator.get<AppConfig>(), kCloudLogMessageLimit));
    }

    locator.registerSingleton<VideoThumbnail>(
        std::make_shared<VideoThumbnailDesktop>(std::make_shared<platform::FFmpegFrameExtractor>(installedFFmpeg())));
    // Without a session there is no CloudLogger, and the video entities get null in its place.
    locator.registerSingleton<VideoEntityFactory>(std::make_shared<VideoEntityFactory>(VideoEntity::Services {
        locator.get<MediaProcessor>(),
        locator.isRegistered<CloudLogger>() ? locator.get<CloudLogger>() : nullptr,
        locator.get<VideoThumbnail>(),
    }));
    // mainWindow goes in as a function rather than a window, so the dialog's owner is found when
    // it is asked for, not now.
    locator.registerSingleton<VideoPicker>(
        std::make_shared<VideoPickerImplWindows>(std::make_shared<platform::QtFileOpenDialog>(&mainWindow),
            std::make_shared<screens::ProgressDialogOverlay>(), locator.get<VideoEntityFactory>()));

    if (haveSession) {
        locator.registerSingleton<ProfileRepository>(std::make_shared<TemporaryProfileRepository>(
            locator.get<LocalStorage>(), locator.get<AuthHandler>(), locator.get<ProfileApi>()));
        locator.registerSingleton<WorkspaceGroupRepository>(std::make_shared<TemporaryWorkspaceGroupRepository>(
            locator.get<AuthHandler>(), locator.get<LocalStorage>(), locator.get<WorkspaceGroupApi>()));
        locator.registerSingleton<ConfigRepository>(
            std::make_shared<TemporaryConfigRepository>(locator.get<LocalStorage>(), locator.get<ConfigApi>()));
    }
    // TaskRepository needs only LocalStorage, so it is registered with or without a session.
    locator.registerSingleton<TaskRepository>(std::make_shared<PermanentTaskRepository>(locator.get<LocalStorage>()));

    if (haveSession) {
        // The non-Global file store needs ProfileRepository, which the haveSession block just
        // above registers.
        if (config->appCountry() == AppCountry::Global) {
            locator.registerSingleton<CloudFilestore>(
                std::make_shared<FirebaseCloudFilestore>(platform::cloud::FirebaseApp::defaultApp()));
        } else {
            locator.registerSingleton<CloudFilestore>(std::make_shared<AliCloudFilestore>(
                locator.get<AppConfig>(), locator.get<AuthHandler>(), locator.get<ProfileRepository>()));
        }
    }

    // TaskExecutor takes the CloudLogger and ProfileRepository, both of which only exist when
    // haveSession holds.
    if (haveSession && locator.isRegistered<CloudFilestore>() && locator.isRegistered<MediaProcessor>()) {
        locator.registerSingleton<TaskExecutor>(std::make_shared<ManualTaskExecutor>(locator.get<AuthHandler>(),
            locator.get<CloudFilestore>(), locator.get<CloudLogger>(), locator.get<MediaProcessor>(),
            locator.get<ProfileRepository>(), locator.get<TaskRepository>(), locator.get<WorkflowApi>()));
        // AutoLogout is built on the TaskExecutor, so it must come after it in the same block.
        locator.registerSingleton<AutoLogout>(std::make_shared<AutoLogoutImpl>(locator.get<TaskExecutor>(),
            locator.get<OrganizationSettingApi>(), std::make_shared<screens::AutoLogoutCountdownPresenter>()));
    }
}

QWidget* VandrelApp::build()
{
    // The root has no parent; the caller that receives it from build owns it.
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("vandrel_app"));
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* navigator = new engine::Navigator(root);
    layout->addWidget(navigator);
    // The navigator becomes the process-wide root before the first route is pushed onto it.
    engine::Navigator::setRoot(navigator);
    // The splash page is the first route.
    navigator->pushRoute(new screens::SplashPage());
    m_root = root;
    return root;
}

} // namespace vandrel::app
