#include "app/services/video/video_entity.h"

#include "app/services/locator/service_locator.h"
#include "app/services/logger/cloud_logger.h"
#include "app/services/media/media_processor.h"
#include "app/services/utility/completion.h"

#include <QDebug>
#include <QFile>

namespace vandrel::services {

namespace {

struct ProbeOutcome {
    bool cancelled = false;
    std::optional<double> seconds;
    std::optional<QString> message;
};

// Clean-up of files the entity owned: started, never awaited by anyone, failures ignored.
void deleteFiles(const QStringList& paths)
{
    for (const auto& path : paths) {
        if (QFile::exists(path)) {
            QFile::remove(path);
        }
    }
}

} // namespace

VideoEntity::VideoEntity(bool deleteVideo, QString file)
    : m_file(std::move(file))
    , m_deleteVideo(deleteVideo)
    , m_info(std::make_shared<InfoHolder>(VideoEntityInfo()))
    , m_holds(std::make_shared<std::vector<TempFileHold>>())
{
    m_holds->push_back(TempFileHolds::hold(m_file));
}

VideoEntity::~VideoEntity() = default;

std::shared_ptr<VideoEntity> VideoEntity::copyWith(QString workflowName) const
{
    auto copy = std::make_shared<VideoEntity>(m_deleteVideo, m_file);
    copy->m_workflowName = std::move(workflowName);
    copy->m_info = m_info;
    copy->m_holds = m_holds;
    return copy;
}

std::shared_ptr<MediaProcessor> VideoEntity::mediaProcessor()
{
    if (!m_mediaProcessor) {
        m_mediaProcessor = locate<MediaProcessor>();
    }
    return m_mediaProcessor;
}

std::shared_ptr<CloudLogger> VideoEntity::cloudLogger()
{
    if (!m_cloudLogger) {
        m_cloudLogger = locate<CloudLogger>();
    }
    return m_cloudLogger;
}

std::shared_ptr<VideoThumbnail> VideoEntity::videoThumbnail()
{
    if (!m_videoThumbnail) {
        m_videoThumbnail = locate<VideoThumbnail>();
    }
    return m_videoThumbnail;
}

void VideoEntity::appendThumbnail(const QString& path)
{
    if (m_info->isDisposed()) {
        return;
    }
    m_holds->push_back(TempFileHolds::hold(path));
    auto thumbnails = m_info->value().thumbnails().value_or(QStringList());
    thumbnails << path;
    m_info->setValue(m_info->value().copyWith(std::nullopt, thumbnails));
}

QCoro::Task<void> VideoEntity::createThumbnails()
{
    // Once per entity: a second call while the first still probes would start a second run whose
    // files nobody owns.
    if (m_started || m_deleted || m_info->isDisposed() || m_info->value().thumbnails()) {
        co_return;
    }
    m_started = true;
    auto self = shared_from_this();

    Completion<ProbeOutcome> probe;
    const auto resolve = probe.resolver();
    const auto cancelMedia = mediaProcessor()->probeDuration(
        m_file,
        [resolve](double seconds) {
            resolve(ProbeOutcome { false, seconds, std::nullopt });
        },
        [resolve](std::optional<QString> message) {
            resolve(ProbeOutcome { false, std::nullopt, message });
        });
    m_cancelProbe = [resolve, cancelMedia] {
        cancelMedia();
        resolve(ProbeOutcome { true, std::nullopt, std::nullopt });
    };
    const ProbeOutcome outcome = co_await probe;
    m_cancelProbe = nullptr;
    // A delete (of this entity or of a copy sharing the info) ends the run here.
    if (outcome.cancelled || m_deleted || m_info->isDisposed()) {
        co_return;
    }
    if (outcome.seconds) {
        m_info->setValue(m_info->value().copyWith(*outcome.seconds));
    } else {
        addErrorLogInBackground(cloudLogger(), outcome.message, CloudLoggerErrorType::probeDuration);
    }

    VideoThumbnail::Handlers handlers;
    std::weak_ptr<VideoEntity> weak = self;
    handlers.onThumbnail = [weak](const QString& path) {
        if (auto entity = weak.lock()) {
            entity->appendThumbnail(path);
        }
    };
    handlers.onError = [weak](const QString& error) {
        if (auto entity = weak.lock()) {
            addErrorLogInBackground(entity->cloudLogger(), error, CloudLoggerErrorType::createThumbnails);
        }
    };
    handlers.onDone = [] {};
    m_cancelThumbnails = videoThumbnail()->createThumbnails(numberOfThumbnails, m_file, std::move(handlers));
}

QCoro::Task<void> VideoEntity::delete_()
{
    m_deleted = true;
    if (auto cancel = std::exchange(m_cancelProbe, nullptr)) {
        cancel();
    }
    if (auto cancel = std::exchange(m_cancelThumbnails, nullptr)) {
        cancel();
    }
    QStringList files;
    if (!m_info->isDisposed()) {
        files = m_info->value().thumbnails().value_or(QStringList());
        m_info->setValue(m_info->value().copyWith(std::nullopt, QStringList()));
        m_info->dispose();
    }
    if (m_deleteVideo) {
        files << m_file;
    }
    m_holds->clear();
    deleteFiles(files);
    co_return;
}

void VideoEntity::handOver()
{
    m_deleted = true;
    if (auto cancel = std::exchange(m_cancelProbe, nullptr)) {
        cancel();
    }
    if (auto cancel = std::exchange(m_cancelThumbnails, nullptr)) {
        cancel();
    }
    QStringList unused;
    if (!m_info->isDisposed()) {
        unused = m_info->value().thumbnails().value_or(QStringList());
        if (!unused.isEmpty()) {
            unused.removeFirst();
        }
        m_info->dispose();
    }
    m_holds->clear();
    deleteFiles(unused);
}

QString VideoEntity::toString() const
{
    return QStringLiteral("VideoEntity(file: %1, deleteVideo: %2, numberOfThumbnails: %3, workflowName: %4, info: %5)")
        .arg(m_file, m_deleteVideo ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(numberOfThumbnails)
        .arg(m_workflowName, m_info->isDisposed() ? QStringLiteral("disposed") : m_info->value().toString());
}

} // namespace vandrel::services
