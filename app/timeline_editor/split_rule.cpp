#include "app/timeline_editor/split_rule.h"

#include "app/timeline_editor/video_entity.h"

#include <cstdlib>

namespace vandrel::timeline_editor {

std::optional<Duration> findClosestDuration(const QList<Duration>& list, Duration target)
{
    std::optional<Duration> best;
    for (const auto& value : list) {
        if (!best || std::abs((value - target).count()) < std::abs((*best - target).count())) {
            best = value;
        }
    }
    return best;
}

std::optional<int> findClosestIndex(const QList<double>& list, double target)
{
    std::optional<int> best;
    for (int i = 0; i < list.size(); ++i) {
        if (!best || std::abs(list[i] - target) < std::abs(list[*best] - target)) {
            best = i;
        }
    }
    return best;
}

bool canSplit(const VideoEntity& step, Duration position, Duration videoDuration)
{
    const qint64 ms = wholeMilliseconds(position);
    if (ms <= kSplitThresholdMs) {
        return false;
    }
    // The end is checked even when split points exist: a split a few milliseconds before the end
    // would leave a last clip shorter than a frame, which the cut cannot produce.
    if (std::abs(wholeMilliseconds(videoDuration) - ms) <= kSplitThresholdMs) {
        return false;
    }
    const auto nearest = findClosestDuration(step.splitPoints(), position);
    return !nearest || std::abs(wholeMilliseconds(*nearest) - ms) > kSplitThresholdMs;
}

} // namespace vandrel::timeline_editor
