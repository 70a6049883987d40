// Stands for the program while the create page makes a video's thumbnails: the entity probes the
// video and extracts its six thumbnails with the installation's FFmpeg, as the composition root wires
// it, again and again until the process is killed.
//
//   thumbnail_child <video> [<flavour> <configuration file>]
//
// With a flavour, the start first opens the task queue as the program's start does, whose clean-up
// removes what an earlier, killed run left in the temporary folder. Without one, only the thumbnail
// service runs, once, straight on the frame extractor (no duration probe first).
#include "app/services/config/app_config.h"
#include "app/services/config/flavor_configuration.h"
#include "app/services/media/ffmpeg_media_processor_windows.h"
#include "app/services/media/ffmpeg_setup.h"
#include "app/services/storage/secure_local_storage.h"
#include "app/services/upload/permanent_task_repository.h"
#include "app/services/video/video_entity.h"
#include "app/services/video/video_thumbnail_desktop.h"
#include "platform/plugins/frame_extraction/ffmpeg_frame_extractor.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <cstdio>
#include <memory>

using namespace vandrel;
using namespace vandrel::services;

namespace {

platform::FFmpegFrameExtractor::ProgramSource installedFFmpeg()
{
    auto setup = std::make_shared<FFmpegSetup>();
    return [setup]() -> QCoro::Task<std::optional<platform::FFmpegFrameExtractor::Programs>> {
        if (!co_await setup->wait()) {
            co_return std::nullopt;
        }
        co_return platform::FFmpegFrameExtractor::Programs { setup->location().ffmpegPath(),
            setup->location().ffprobePath() };
    };
}

// One entity after another, each deleted once its thumbnails are all in.
void makeThumbnails(const QString& video, const VideoEntity::Services& services)
{
    auto entity = std::make_shared<VideoEntity>(false, video, services);
    std::weak_ptr<VideoEntity> weak = entity;
    entity->info().addListener([weak, video, services] {
        const auto entity = weak.lock();
        if (!entity || entity->info().isDisposed()) {
            return;
        }
        const auto thumbnails = entity->info().value().thumbnails();
        if (thumbnails && thumbnails->size() == VideoEntity::numberOfThumbnails) {
            std::printf("thumbnails made\n");
            std::fflush(stdout);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [entity, video, services] {
                    entity->delete_();
                    makeThumbnails(video, services);
                },
                Qt::QueuedConnection);
        }
    });
    entity->createThumbnails();
    // Held until the next one is made.
    static std::shared_ptr<VideoEntity> current;
    current = entity;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // The same names as the test programs, so the local store is found in the same data folder.
    QCoreApplication::setOrganizationName(QStringLiteral("VandrelTests"));
    QCoreApplication::setApplicationName(QStringLiteral("VandrelCaptureTests"));
    const auto arguments = application.arguments();
    if (arguments.size() != 2 && arguments.size() != 4) {
        std::fprintf(stderr, "usage: thumbnail_child <video> [<flavour> <configuration file>]\n");
        return 2;
    }
    std::shared_ptr<PermanentTaskRepository> queue;
    try {
        if (arguments.size() == 4) {
            auto config = std::make_shared<AppConfig>(arguments[2]);
            config->setConfiguration(FlavorConfiguration::load(arguments[3]));
            queue = std::make_shared<PermanentTaskRepository>(SecureLocalStorage::create(*config));
            QCoro::waitFor(queue->initialize());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("started\n");
    std::fflush(stdout);
    const auto thumbnails
        = std::make_shared<VideoThumbnailDesktop>(std::make_shared<platform::FFmpegFrameExtractor>(installedFFmpeg()));
    if (!queue) {
        thumbnails->createThumbnails(VideoEntity::numberOfThumbnails, arguments[1], { [](const QString&) {}, {}, {} });
        return application.exec();
    }
    makeThumbnails(arguments[1], { std::make_shared<FFmpegMediaProcessorWindows>(), nullptr, thumbnails });
    return application.exec();
}
