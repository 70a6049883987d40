#include "app/timeline_editor/video_timeline.h"

#include <algorithm>
#include <cmath>

namespace vandrel::timeline_editor {

namespace {

// Offsets come back from pixels as reals; a value a hair below a whole millisecond is that
// millisecond, or a position would drift back by one on every conversion.
constexpr double kRoundingSlack = 1e-6;

} // namespace

std::optional<double> VideoTimeline::lastItemWidth() const
{
    const qint64 rest = totalFrame() % framesPerItem();
    if (rest == 0) {
        return std::nullopt;
    }
    return static_cast<double>(rest) * itemExtent / framesPerItem();
}

double VideoTimeline::width() const
{
    return static_cast<double>(itemCount() - 1) * itemExtent + lastItemWidth().value_or(0);
}

double VideoTimeline::millisecondsToScrollOffset(qint64 milliseconds) const
{
    const double offset
        = static_cast<double>(milliseconds) * kFramesPerSecond * itemExtent / (1000.0 * framesPerItem());
    return std::clamp(offset, 0.0, width());
}

qint64 VideoTimeline::scrollOffsetToMilliseconds(double offset) const
{
    const double ms = offset / itemExtent * framesPerItem() * 1000.0 / kFramesPerSecond;
    const auto whole = static_cast<double>(wholeMilliseconds(videoDuration));
    return static_cast<qint64>(std::floor(std::clamp(ms + kRoundingSlack, 0.0, whole)));
}

QString VideoTimeline::rulerLabel(qint64 item, int framesPerItem)
{
    const qint64 frame = item * framesPerItem;
    if (frame % kFramesPerSecond != 0) {
        return QString::number(frame % kFramesPerSecond) + QLatin1Char('f');
    }
    const qint64 seconds = frame / kFramesPerSecond;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace vandrel::timeline_editor
