#pragma once

#include "app/services/logger/cloud_logger_error_type.h"
#include "app/services/utility/value_notifier.h"
#include "app/services/video/video_entity_info.h"
#include "app/services/video/video_thumbnail.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace vandrel::services {

class CloudLogger;
class MediaProcessor;

// A picked, recorded or edited video before upload, with its duration and thumbnails in an
// observable holder. Copies made by copyWith share that holder and its one extraction run: the
// run outlives whichever entity object started it, and a delete through any copy ends it.
class VideoEntity {
public:
    using InfoHolder = ValueNotifier<VideoEntityInfo>;
    static constexpr int numberOfThumbnails = 6;

    struct Services {
        std::shared_ptr<MediaProcessor> mediaProcessor;
        std::shared_ptr<CloudLogger> cloudLogger;
        std::shared_ptr<VideoThumbnail> videoThumbnail;
    };

    VideoEntity(bool deleteVideo, QString file, Services services);
    ~VideoEntity();
    VideoEntity(const VideoEntity&) = delete;
    VideoEntity& operator=(const VideoEntity&) = delete;

    const QString& file() const { return m_file; }
    // The video file belongs to the application and goes with the entity (recordings, edits).
    bool deleteVideo() const { return m_deleteVideo; }
    const QString& workflowName() const { return m_workflowName; }
    InfoHolder& info() const;

    // Same video and the same info holder (shared), another workflow name.
    std::shared_ptr<VideoEntity> copyWith(QString workflowName) const;

    // Probes the duration, then extracts the thumbnails; once per shared holder.
    QCoro::Task<void> createThumbnails();
    // Stops a running extraction and deletes the entity's files (thumbnails, and the video when
    // it belongs to the application).
    QCoro::Task<void> delete_();
    // The video and its first thumbnail now belong to an upload task, which deletes them when it
    // goes: the extraction stops and the other thumbnails, which nothing shows any more, are deleted.
    void handOver();

    QString toString() const;

private:
    struct Shared;

    QString m_file;
    bool m_deleteVideo = false;
    QString m_workflowName;
    Services m_services;
    std::shared_ptr<Shared> m_shared;
};

} // namespace vandrel::services
