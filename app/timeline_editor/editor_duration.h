#pragma once

#include <QString>

#include <chrono>

namespace vandrel::timeline_editor {

// Every time the editor handles is a span with microsecond resolution, as the player reports it.
using Duration = std::chrono::microseconds;

// The editor counts 30 frames per second throughout.
inline constexpr int kFramesPerSecond = 30;

// Whole milliseconds: microseconds divided by 1000, truncated.
inline qint64 wholeMilliseconds(Duration d)
{
    return d.count() / 1000;
}

inline Duration fromMilliseconds(qint64 ms)
{
    return std::chrono::milliseconds(ms);
}

// Frames in a span, counted from its whole milliseconds in integers: floating-point seconds times
// 30 lands just below a whole frame for many lengths (0.7 s gives 20.999...).
inline qint64 framesIn(qint64 milliseconds)
{
    return milliseconds * kFramesPerSecond / 1000;
}

// Seconds with millisecond precision, as the FFmpeg commands take them.
inline double inSecondsWithMilliseconds(Duration d)
{
    return static_cast<double>(wholeMilliseconds(d)) / 1000.0;
}

// "MM:SS", minutes and seconds each modulo 60.
QString toMMSS(Duration d);

} // namespace vandrel::timeline_editor
