#pragma once

#include <QString>

namespace vandrel::services {

// Where the FFmpeg programs come from and where they are installed: the archive delivered beside
// the executable, its staging copy in a folder of the current user's own, and the folder of the
// application's cache into which it is unpacked.
struct FFmpegLocation {
    QString archivePath;
    QString stagingPath;
    QString installFolder;

    // The archive's file name and its one top folder.
    static QString archiveName();
    static QString archiveTopFolder();

    // The standard places of an installation.
    static FFmpegLocation standard();

    QString binFolder() const;
    QString ffmpegPath() const;
    QString ffprobePath() const;
    bool isInstalled() const;
};

} // namespace vandrel::services
