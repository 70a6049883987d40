#pragma once

#include "app/timeline_editor/editor_duration.h"

#include <QString>

#include <array>
#include <optional>

namespace vandrel::timeline_editor {

// The timeline's geometry: how many frames one ruler item stands for and how wide an item is.
// Timeline offset 0 is the start of the video, offset width() its end.
struct VideoTimeline {
    static constexpr std::array<int, 8> kFramesPerItem { 1, 3, 5, 15, 30, 60, 150, 300 };
    static constexpr int kMaxZoomIndex = int(kFramesPerItem.size()) - 1;
    static constexpr double kMinItemExtent = 32;
    static constexpr double kMaxItemExtent = 48;

    Duration videoDuration {};
    int zoomIndex = 4;
    double itemExtent = kMaxItemExtent;

    int framesPerItem() const { return kFramesPerItem[std::size_t(zoomIndex)]; }
    qint64 totalFrame() const { return framesIn(wholeMilliseconds(videoDuration)); }
    qint64 itemCount() const { return totalFrame() / framesPerItem() + 1; }
    // The width of the part of an item the video ends in; none when it ends on an item.
    std::optional<double> lastItemWidth() const;
    double width() const;

    double millisecondsToScrollOffset(qint64 milliseconds) const;
    qint64 scrollOffsetToMilliseconds(double offset) const;

    int zoomPercentage() const { return 200 - 25 * zoomIndex; }

    // The ruler's label of item i: "12f" between whole seconds, else "MM:SS" (minutes not wrapped).
    static QString rulerLabel(qint64 item, int framesPerItem);

    friend bool operator==(const VideoTimeline&, const VideoTimeline&) = default;
};

} // namespace vandrel::timeline_editor
