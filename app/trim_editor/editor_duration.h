#pragma once

#include <QtGlobal>

#include <chrono>

namespace vandrel::trim_editor {

// Positions and lengths of the video on screen, to the microsecond as the player reports them.
using Duration = std::chrono::microseconds;

inline qint64 wholeMilliseconds(Duration duration)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

inline Duration fromMilliseconds(qint64 milliseconds)
{
    return std::chrono::milliseconds(milliseconds);
}

} // namespace vandrel::trim_editor
