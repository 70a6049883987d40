#pragma once

#include "app/services/utility/value_notifier.h"
#include "app/timeline_editor/scrolling_strip_view.h"
#include "app/timeline_editor/video_timeline.h"

namespace vandrel::timeline_editor {

// The ruler above the thumbnails: a tick per item, labelled on every other one with the frame
// within the second ("12f") or the time ("01:05").
class VideoTimelineBar : public ScrollingStripView {
    Q_OBJECT
public:
    static constexpr int kHeight = 32;

    VideoTimelineBar(ScrollController* controller, TimelineSync* sync, services::ValueNotifier<VideoTimeline>& timeline,
        QWidget* parent = nullptr);
    ~VideoTimelineBar() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    double maxOffset() const override;

private:
    services::ValueNotifier<VideoTimeline>& m_timeline;
    services::ValueNotifier<VideoTimeline>::ListenerId m_listener;
};

} // namespace vandrel::timeline_editor
