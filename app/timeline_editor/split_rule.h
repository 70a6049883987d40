#pragma once

#include "app/timeline_editor/editor_duration.h"

#include <QList>

#include <optional>

namespace vandrel::timeline_editor {

class VideoEntity;

// One frame at 30 frames per second, rounded up: a clip must be longer than this.
inline constexpr qint64 kSplitThresholdMs = 34;

// The element nearest to the target; the earlier one on a tie; none for an empty list.
std::optional<Duration> findClosestDuration(const QList<Duration>& list, Duration target);
// The index of the value nearest to the target; the earlier one on a tie; none for an empty list.
std::optional<int> findClosestIndex(const QList<double>& list, double target);

// Whether a split at the position leaves every clip longer than one frame: away from the start, from
// every split point and from the end of the video.
bool canSplit(const VideoEntity& step, Duration position, Duration videoDuration);

} // namespace vandrel::timeline_editor
