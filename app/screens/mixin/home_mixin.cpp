#include "app/screens/mixin/home_mixin.h"

#include "app/screens/home/home_routes.h"
#include "app/screens/mixin/high_load_mixin.h"
#include "app/services/logger/cloud_logger.h"
#include "app/services/picker/video_picker.h"
#include "app/services/repository/profile_repository.h"
#include "app/services/video/video_entity.h"
#include "app/services/video/video_entity_factory.h"
#include "app/views/common/error_dialog.h"

namespace vandrel::screens {

using services::VideoEntity;

HomeMixin::HomeMixin(std::shared_ptr<HighLoadMixin> highLoad, QWidget* context, PushToNextPage pushToNextPage)
    : m_highLoad(std::move(highLoad))
    , m_context(context)
    , m_pushToNextPage(std::move(pushToNextPage))
{
}

QCoro::Task<void> HomeMixin::goCamera()
{
    // The mixin lives in its page's state, which a logout can take away while the recorder is open:
    // the frame keeps what it needs to leave the mode, and nothing else follows without the page.
    const QPointer<QWidget> context = m_context;
    const auto highLoad = m_highLoad;
    highLoad->enterHighLoad(true);
    const bool saveToGallery = m_profileRepository->isSaveGalleryEnable();
    const auto result = co_await home_routes::openCameraPage(context, saveToGallery);
    highLoad->leaveHighLoad(true);
    if (!context) {
        co_return;
    }
    if (result.file) {
        // A recording is the application's own file: it goes with its entity or upload task.
        QList<std::shared_ptr<VideoEntity>> videos { m_videoEntities->create(true, *result.file) };
        m_pushToNextPage(true, std::move(videos));
    } else if (result.eventLog) {
        services::addErrorLogInBackground(
            m_cloudLogger.get(), *result.eventLog, services::CloudLoggerErrorType::recordVideo);
        // The recorder closes right after its message: home says it again, until the user has read it.
        services::AppError error;
        error.code = result.failureCode;
        error.message = result.failure.isEmpty() ? QStringLiteral("Saving video failed") : result.failure;
        const ErrorDialog dialog(context, std::move(error), QStringLiteral("OK"));
        co_await dialog.show();
    }
}

QCoro::Task<void> HomeMixin::goGallery()
{
    const QPointer<QWidget> context = m_context;
    const auto highLoad = m_highLoad;
    highLoad->enterHighLoad(true);
    auto picker = m_videoPicker.get();
    const auto videos = co_await picker->pickVideos();
    highLoad->leaveHighLoad(true);
    if (!context) {
        co_return;
    }
    if (videos) {
        m_pushToNextPage(false, *videos);
    }
}

} // namespace vandrel::screens
