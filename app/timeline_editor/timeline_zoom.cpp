/*
 * Turns a pinch's cumulative scale into an item extent and a zoom level. onScaleStart records the
 * base extent; each update multiplies that base by the scale times a correction. When the result
 * leaves the kMinItemExtent–kMaxItemExtent range, the zoom steps one level and the base and
 * correction are reset, so the same pinch carries on smoothly.
 */
#include "app/timeline_editor/timeline_zoom.h"

namespace vandrel::timeline_editor {

void TimelineZoom::onScaleStart(const VideoTimeline& current)
{
    m_baseItemExtent = current.itemExtent;
    m_scaleCorrection = 1;
}

std::optional<VideoTimeline> TimelineZoom::onScaleUpdate(const VideoTimeline& current, double scale)
{
    const int zoom = current.zoomIndex;
    // No update for a zero scale, for pinching in at the highest level, or for pinching out at
    // level 0 once the extent is already widest.
    if (scale == 0 || (zoom == VideoTimeline::kMaxZoomIndex && scale <= 1)
        || (zoom == 0 && scale >= 1 && current.itemExtent >= VideoTimeline::kMaxItemExtent)) {
        return std::nullopt;
    }
    auto next = current;
    const double factor = scale * m_scaleCorrection;
    const double extent = m_baseItemExtent * factor;
    if (extent < VideoTimeline::kMinItemExtent) {
        if (zoom == VideoTimeline::kMaxZoomIndex) {
            next.itemExtent = VideoTimeline::kMinItemExtent;
        } else {
            // The new level starts at its widest, and the pinch goes on from there.
            m_baseItemExtent = VideoTimeline::kMaxItemExtent;
            // Example with base 40 and scale 0.75: the extent 30 is below 32, so the level steps
            // up at extent 48 with correction 1/0.75. A later scale of 0.7 then gives 48 × 0.7 /
            // 0.75 = 44.8.
            m_scaleCorrection = 1 / scale;
            next.zoomIndex = zoom + 1;
            next.itemExtent = VideoTimeline::kMaxItemExtent;
        }
    } else if (extent > VideoTimeline::kMaxItemExtent) {
        if (zoom == 0) {
            next.itemExtent = VideoTimeline::kMaxItemExtent;
        } else {
            m_baseItemExtent = VideoTimeline::kMinItemExtent;
            m_scaleCorrection = 1 / scale;
            next.zoomIndex = zoom - 1;
            next.itemExtent = VideoTimeline::kMinItemExtent;
        }
    } else {
        next.itemExtent = extent;
    }
    return next;
}

} // namespace vandrel::timeline_editor
