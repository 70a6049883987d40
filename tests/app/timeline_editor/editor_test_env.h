#pragma once

#include "app/services/media/ffmpeg_location.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace vandrel::test_support {

// FFmpeg installed from the archive the build puts beside the executables, below `root`.
inline services::FFmpegLocation editorFFmpegLocation(const QString& root)
{
    services::FFmpegLocation location;
    location.archivePath
        = QDir(qEnvironmentVariable("VANDREL_OUTPUT_DIR")).filePath(services::FFmpegLocation::archiveName());
    location.stagingPath = QDir(root).filePath(QStringLiteral("staging/ffmpeg.zip"));
    location.installFolder = QDir(root).filePath(QStringLiteral("cache/ffmpeg"));
    return location;
}

// The application's temporary folder, where every editor output lands.
inline QStringList filesInTempFolder(const QString& home)
{
    return QDir(home + QStringLiteral("/Documents/VandrelCapture/temp")).entryList(QDir::Files);
}

} // namespace vandrel::test_support
