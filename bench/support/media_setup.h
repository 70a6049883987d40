#pragma once

// What the editors' benchmarks set up alike before measuring: the frame size they take as "WxH",
// and the FFmpeg archive built beside them, unpacked below the run's own temporary folder rather
// than into the user's cache.

#include "app/services/media/ffmpeg_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QSize>
#include <QString>

namespace vandrel::bench {

inline QSize sizeOf(const QString& widthByHeight)
{
    const auto parts = widthByHeight.split('x');
    return { parts.value(0).toInt(), parts.value(1).toInt() };
}

inline services::FFmpegLocation bundledFFmpegBelow(const QString& dir)
{
    services::FFmpegLocation location;
    location.archivePath
        = QDir(QCoreApplication::applicationDirPath()).filePath(services::FFmpegLocation::archiveName());
    location.stagingPath = QDir(dir).filePath("staging/ffmpeg.zip");
    location.installFolder = QDir(dir).filePath("cache/ffmpeg");
    return location;
}

} // namespace vandrel::bench
