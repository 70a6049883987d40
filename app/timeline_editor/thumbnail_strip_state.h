#pragma once

#include "app/services/utility/value_notifier.h"
#include "app/timeline_editor/video_entity.h"
#include "app/timeline_editor/video_timeline.h"
#include "platform/core/cancel_token.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

namespace vandrel::timeline_editor {

class MediaProcessor;

// What the thumbnail strip shows: 64 px cells along the timeline, one thumbnail for every 5 seconds
// of video made with the editor's processor (in one run) and kept in the step, the cells of the split points and
// of the selected clip, and which clip a tap falls in.
class ThumbnailStripState : public QObject {
    Q_OBJECT
public:
    static constexpr double kCellWidth = 64;
    static constexpr qint64 kThumbnailIntervalMs = 5000;
    static constexpr int kThumbnailMaxWidth = 256;

    ThumbnailStripState(services::ValueNotifier<VideoTimeline>& timeline, MediaProcessor& processor, VideoEntity step,
        QObject* parent = nullptr);
    ~ThumbnailStripState() override;

    // The page's current step.
    void setStep(const VideoEntity& step);
    const VideoEntity& step() const { return m_step; }
    const VideoTimeline& timeline() const { return m_lastTimeline; }
    services::ValueNotifier<VideoTimeline>& timelineNotifier() const { return m_timeline; }

    int thumbnailCount() const { return m_thumbnailCount; }
    double lastThumbnailWidth() const { return m_lastThumbnailWidth; }
    double cellWidth(int cell) const;
    const QList<double>& clipOffsets() const { return m_clipOffsets; }
    const QList<int>& clipThumbnailIndexes() const { return m_clipThumbnailIndexes; }
    const QStringList& thumbnailPaths() const { return m_thumbnailPaths; }
    bool isExtracting() const { return m_extracting; }

    // One thumbnail per started 5 seconds, and at least one.
    int expectedThumbnails() const;
    // The thumbnail a cell shows (by the time at its start); none while it is not made yet.
    std::optional<QString> thumbnailOfCell(int cell) const;
    // First and last cell of the selected clip.
    std::optional<std::pair<int, int>> selectToThumbnailIndex() const;
    // The clip under a tap x pixels into a cell.
    int thumbnailToSelectIndex(int cell, double x) const;

signals:
    void changed();

private:
    void onTimelineChanged();
    void recomputeClips();
    void createThumbnail();
    void cancelCreateThumbnail();
    QCoro::Task<> extract(quint64 generation, VideoEntity step, qint64 durationMs);

    services::ValueNotifier<VideoTimeline>& m_timeline;
    services::ValueNotifier<VideoTimeline>::ListenerId m_listener = 0;
    MediaProcessor& m_processor;
    VideoEntity m_step;
    VideoTimeline m_lastTimeline;
    int m_thumbnailCount = 1;
    double m_lastThumbnailWidth = kCellWidth;
    QList<double> m_clipOffsets;
    QList<int> m_clipThumbnailIndexes;
    QStringList m_thumbnailPaths;
    QString m_thumbnailsFile;
    quint64 m_generation = 0;
    std::shared_ptr<platform::CancelToken> m_extraction;
    bool m_extracting = false;
};

} // namespace vandrel::timeline_editor
