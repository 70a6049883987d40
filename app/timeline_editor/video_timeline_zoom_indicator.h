/*
 * Declares the zoom control. It refers to the timeline notifier but does not own it. Its
 * destructor removes the listener only while the notifier is not yet disposed.
 */
#pragma once

#include "app/services/utility/value_notifier.h"
#include "app/timeline_editor/video_timeline.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace vandrel::timeline_editor {

// "-", the zoom as a percentage, "+": each button moves one zoom level.
class VideoTimelineZoomIndicator : public QWidget {
    Q_OBJECT
public:
    explicit VideoTimelineZoomIndicator(services::ValueNotifier<VideoTimeline>& timeline, QWidget* parent = nullptr);
    ~VideoTimelineZoomIndicator() override;

    // These are child widgets, owned by this widget through its layout, so callers must not delete
    // them.
    QPushButton* zoomOutButton() const { return m_zoomOut; }
    QPushButton* zoomInButton() const { return m_zoomIn; }
    QLabel* percentage() const { return m_percentage; }

private:
    void refresh();
    void setZoomIndex(int index);

    services::ValueNotifier<VideoTimeline>& m_timeline;
    services::ValueNotifier<VideoTimeline>::ListenerId m_listener;
    QPushButton* m_zoomOut;
    QLabel* m_percentage;
    QPushButton* m_zoomIn;
};

} // namespace vandrel::timeline_editor
