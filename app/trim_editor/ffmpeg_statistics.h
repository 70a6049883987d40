#pragma once

#include <QtGlobal>

namespace vandrel::trim_editor {

// The latest progress report of a running FFmpeg process.
struct FFmpegStatistics {
    qint64 videoFrameNumber = 0;
    qint64 timeMilliseconds = 0;

    friend bool operator==(const FFmpegStatistics&, const FFmpegStatistics&) = default;
};

} // namespace vandrel::trim_editor
