#include "app/services/video/video_entity.h"

#include "app/services/logger/cloud_logger.h"
#include "app/services/media/media_processor.h"
#include "app/services/utility/completion.h"
#include "app/services/utility/temp_file_holds.h"

#include <QDebug>
#include <QFile>

#include <vector>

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

void report(const std::shared_ptr<CloudLogger>& logger, std::optional<QString> message, CloudLoggerErrorType type)
{
    // Composed without a session there is nobody to report to.
    if (logger) {
        addErrorLogInBackground(logger, std::move(message), type);
    }
}

} // namespace

// What an entity and its copies have in common. The page replaces entries by their copies at every
// keystroke of the name, so the run and the claims on its files must not hang on any one of them.
struct VideoEntity::Shared {
    explicit Shared(const QString& file)
        : info(VideoEntityInfo())
    {
        // Claims on the video and the thumbnails, so that the queue's clean-up of the temporary
        // folder leaves them alone while some copy still shows them.
        holds.push_back(TempFileHolds::hold(file));
    }
    ~Shared() { stop(); }

    void stop()
    {
        if (auto cancel = std::exchange(cancelProbe, nullptr)) {
            cancel();
        }
        if (auto cancel = std::exchange(cancelThumbnails, nullptr)) {
            cancel();
        }
    }

    void append(const QString& path)
    {
        holds.push_back(TempFileHolds::hold(path));
        auto thumbnails = info.value().thumbnails().value_or(QStringList());
        thumbnails << path;
        info.setValue(info.value().copyWith(std::nullopt, thumbnails));
    }

    InfoHolder info;
    std::vector<TempFileHold> holds;
    bool started = false;
    bool deleted = false;
    std::function<void()> cancelProbe;
    VideoThumbnail::Cancel cancelThumbnails;
};

VideoEntity::VideoEntity(bool deleteVideo, QString file, Services services)
    : m_file(std::move(file))
    , m_deleteVideo(deleteVideo)
    , m_services(std::move(services))
    , m_shared(std::make_shared<Shared>(m_file))
{
}

VideoEntity::~VideoEntity() = default;

VideoEntity::InfoHolder& VideoEntity::info() const
{
    return m_shared->info;
}

std::shared_ptr<VideoEntity> VideoEntity::copyWith(QString workflowName) const
{
    auto copy = std::make_shared<VideoEntity>(m_deleteVideo, m_file, m_services);
    copy->m_workflowName = std::move(workflowName);
    copy->m_shared = m_shared;
    return copy;
}

QCoro::Task<void> VideoEntity::createThumbnails()
{
    // Held by the frame, not by this entity: the page may drop this object for a copy while the
    // probe runs, and the run goes on for the copy.
    const auto shared = m_shared;
    const Services services = m_services;
    const QString file = m_file;
    // One run per holder: a second one (from this entity or a copy) would write files nobody owns.
    // An entity made without the media services (its thumbnails given) has nothing to run with.
    if (!services.mediaProcessor || !services.videoThumbnail || shared->started || shared->deleted
        || shared->info.isDisposed() || shared->info.value().thumbnails()) {
        co_return;
    }
    shared->started = true;

    Completion<ProbeOutcome> probe;
    const auto resolve = probe.resolver();
    const auto cancelMedia = services.mediaProcessor->probeDuration(
        file,
        [resolve](double seconds) {
            resolve(ProbeOutcome { false, seconds, std::nullopt });
        },
        [resolve](std::optional<QString> message) {
            resolve(ProbeOutcome { false, std::nullopt, message });
        });
    shared->cancelProbe = [resolve, cancelMedia] {
        cancelMedia();
        resolve(ProbeOutcome { true, std::nullopt, std::nullopt });
    };
    const ProbeOutcome outcome = co_await probe;
    shared->cancelProbe = nullptr;
    if (outcome.cancelled || shared->deleted || shared->info.isDisposed()) {
        co_return;
    }
    if (outcome.seconds) {
        shared->info.setValue(shared->info.value().copyWith(*outcome.seconds));
    } else {
        report(services.cloudLogger, outcome.message, CloudLoggerErrorType::probeDuration);
    }

    VideoThumbnail::Handlers handlers;
    std::weak_ptr<Shared> weak = shared;
    handlers.onThumbnail = [weak](const QString& path) {
        const auto owner = weak.lock();
        if (!owner || owner->deleted || owner->info.isDisposed()) {
            // Nobody shows it or will delete it.
            QFile::remove(path);
            return;
        }
        owner->append(path);
    };
    handlers.onError = [logger = services.cloudLogger](
                           const QString& error) { report(logger, error, CloudLoggerErrorType::createThumbnails); };
    handlers.onDone = [weak] {
        if (const auto owner = weak.lock()) {
            owner->cancelThumbnails = nullptr;
        }
    };
    shared->cancelThumbnails = services.videoThumbnail->createThumbnails(numberOfThumbnails, file, std::move(handlers));
}

QCoro::Task<void> VideoEntity::delete_()
{
    const auto shared = m_shared;
    shared->deleted = true;
    shared->stop();
    QStringList files;
    if (!shared->info.isDisposed()) {
        files = shared->info.value().thumbnails().value_or(QStringList());
        shared->info.setValue(shared->info.value().copyWith(std::nullopt, QStringList()));
        shared->info.dispose();
    }
    if (m_deleteVideo) {
        files << m_file;
    }
    shared->holds.clear();
    deleteFiles(files);
    co_return;
}

void VideoEntity::handOver()
{
    const auto shared = m_shared;
    shared->deleted = true;
    shared->stop();
    QStringList unused;
    if (!shared->info.isDisposed()) {
        unused = shared->info.value().thumbnails().value_or(QStringList());
        if (!unused.isEmpty()) {
            unused.removeFirst();
        }
        shared->info.dispose();
    }
    shared->holds.clear();
    deleteFiles(unused);
}

QString VideoEntity::toString() const
{
    const auto& info = m_shared->info;
    return QStringLiteral("VideoEntity(file: %1, deleteVideo: %2, numberOfThumbnails: %3, workflowName: %4, info: %5)")
        .arg(m_file, m_deleteVideo ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(numberOfThumbnails)
        .arg(m_workflowName, info.isDisposed() ? QStringLiteral("disposed") : info.value().toString());
}

} // namespace vandrel::services
