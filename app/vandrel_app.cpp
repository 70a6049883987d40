#include "app/vandrel_app.h"

#include "app/services/config/app_config.h"
#include "app/services/locator/service_locator.h"
#include "app/services/media/ffmpeg_media_processor_windows.h"
#include "app/services/storage/secure_local_storage.h"
#include "app/services/upload/permanent_task_repository.h"

#include <QLabel>
#include <QStackedLayout>

namespace vandrel::app {

using namespace services;

VandrelApp::VandrelApp(std::shared_ptr<AppConfig> config)
    : m_config(std::move(config))
{
    registerServices(ServiceLocator::instance(), m_config);
}

void VandrelApp::registerServices(ServiceLocator& locator, std::shared_ptr<AppConfig> config)
{
    locator.registerSingleton<AppConfig>(config);
    locator.registerSingleton<LocalStorage>(SecureLocalStorage::create(*config));
    locator.registerSingleton<MediaProcessor>(std::make_shared<FFmpegMediaProcessorWindows>());
    locator.registerSingleton<TaskRepository>(
        std::make_shared<PermanentTaskRepository>(locator.get<LocalStorage>()));
}

QWidget* VandrelApp::build()
{
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("vandrel_app"));
    auto* stack = new QStackedLayout(root);
    // The first page until the splash page lands.
    auto* first = new QLabel(QStringLiteral("Vandrel Capture"));
    first->setObjectName(QStringLiteral("splash_page"));
    first->setAlignment(Qt::AlignCenter);
    stack->addWidget(first);
    m_root = root;
    return root;
}

} // namespace vandrel::app
