#pragma once

#include "app/services/logger/cloud_logger_error_type.h"
#include "app/services/utility/temp_file_holds.h"
#include "app/services/utility/value_notifier.h"
#include "app/services/video/video_entity_info.h"
#include "app/services/video/video_thumbnail.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace vandrel::services {

class CloudLogger;
class MediaProcessor;

// A picked, recorded or edited video before upload, with its duration and thumbnails in an
// observable holder. Held by shared pointer: its extraction keeps it alive while it runs.
class VideoEntity : public std::enable_shared_from_this<VideoEntity> {
public:
    using InfoHolder = ValueNotifier<VideoEntityInfo>;
    static constexpr int numberOfThumbnails = 6;

    VideoEntity(bool deleteVideo, QString file);
    ~VideoEntity();
    VideoEntity(const VideoEntity&) = delete;
    VideoEntity& operator=(const VideoEntity&) = delete;

    const QString& file() const { return m_file; }
    // The video file belongs to the application and goes with the entity (recordings, edits).
    bool deleteVideo() const { return m_deleteVideo; }
    const QString& workflowName() const { return m_workflowName; }
    InfoHolder& info() const { return *m_info; }

    // Same video and the same info holder (shared), another workflow name.
    std::shared_ptr<VideoEntity> copyWith(QString workflowName) const;

    // Probes the duration, then extracts the thumbnails; once per entity.
    QCoro::Task<void> createThumbnails();
    // Stops a running extraction and deletes the entity's files (thumbnails, and the video when
    // it belongs to the application).
    QCoro::Task<void> delete_();
    // The video and its first thumbnail now belong to an upload task, which deletes them when it
    // goes: the extraction stops and the other thumbnails, which nothing shows any more, are deleted.
    void handOver();

    QString toString() const;

private:
    std::shared_ptr<MediaProcessor> mediaProcessor();
    std::shared_ptr<CloudLogger> cloudLogger();
    std::shared_ptr<VideoThumbnail> videoThumbnail();
    void appendThumbnail(const QString& path);

    QString m_file;
    bool m_deleteVideo = false;
    QString m_workflowName;
    std::shared_ptr<InfoHolder> m_info;
    // Claims on the video and the thumbnails, so that the queue's clean-up of the temporary folder
    // leaves them alone while the entity (or a copy sharing its info) shows them.
    std::shared_ptr<std::vector<TempFileHold>> m_holds;

    bool m_started = false;
    bool m_deleted = false;
    std::function<void()> m_cancelProbe;
    VideoThumbnail::Cancel m_cancelThumbnails;

    std::shared_ptr<MediaProcessor> m_mediaProcessor;
    std::shared_ptr<CloudLogger> m_cloudLogger;
    std::shared_ptr<VideoThumbnail> m_videoThumbnail;
};

} // namespace vandrel::services
