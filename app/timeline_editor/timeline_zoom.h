#pragma once

#include "app/timeline_editor/video_timeline.h"

#include <optional>

namespace vandrel::timeline_editor {

// Pinch zoom over the timeline: the item extent follows the pinch between 32 and 48 px, and crossing
// either edge steps to the next zoom level and continues from that level's opposite edge, so the
// pinch feels continuous. Pinching out (scale > 1) moves towards fewer frames per item.
class TimelineZoom {
public:
    void onScaleStart(const VideoTimeline& current);
    // The timeline to publish, or none when the update changes nothing.
    std::optional<VideoTimeline> onScaleUpdate(const VideoTimeline& current, double scale);

private:
    double m_baseItemExtent = VideoTimeline::kMaxItemExtent;
    double m_scaleCorrection = 1;
};

} // namespace vandrel::timeline_editor
