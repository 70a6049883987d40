#pragma once

#include <QWidget>

namespace vandrel::timeline_editor {

class ThumbnailStripState;
class TimelineSync;
class VideoThumbnailBar;
class VideoTimelineBar;

// The ruler over the thumbnail strip, scrolled together, with the playhead fixed in the middle.
// Pinching zooms the timeline.
class SynchronizedVideoTimeline : public QWidget {
    Q_OBJECT
public:
    SynchronizedVideoTimeline(TimelineSync* sync, ThumbnailStripState* strip, QWidget* parent = nullptr);

    VideoTimelineBar* ruler() const { return m_ruler; }
    VideoThumbnailBar* strip() const { return m_strip; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TimelineSync* m_sync;
    VideoTimelineBar* m_ruler;
    VideoThumbnailBar* m_strip;
    QWidget* m_playhead;
};

} // namespace vandrel::timeline_editor
