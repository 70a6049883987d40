#include "app/services/media/ffmpeg_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vandrel::services {

namespace {

#ifdef Q_OS_WIN
constexpr auto kTopFolder = "ffmpeg-master-latest-win64-gpl";
constexpr auto kFFmpegProgram = "ffmpeg.exe";
constexpr auto kFFprobeProgram = "ffprobe.exe";
#else
constexpr auto kTopFolder = "ffmpeg-master-latest-linux64-gpl";
constexpr auto kFFmpegProgram = "ffmpeg";
constexpr auto kFFprobeProgram = "ffprobe";
#endif

} // namespace

QString FFmpegLocation::archiveName()
{
    return archiveTopFolder() + QStringLiteral(".zip");
}

QString FFmpegLocation::archiveTopFolder()
{
    return QString::fromLatin1(kTopFolder);
}

FFmpegLocation FFmpegLocation::standard()
{
    FFmpegLocation location;
    location.archivePath = QDir(QCoreApplication::applicationDirPath()).filePath(archiveName());
    const QDir cache(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
#ifdef Q_OS_WIN
    // The system's temporary folder is the user's own here.
    location.stagingPath = QDir(QDir::tempPath()).filePath(QStringLiteral("ffmpeg/ffmpeg.zip"));
#else
    // The shared temporary folder would let the first account to stage there (or anyone who
    // creates the folder first) lock every other account out; the user's cache folder is theirs.
    location.stagingPath = cache.filePath(QStringLiteral("ffmpeg-staging/ffmpeg.zip"));
#endif
    location.installFolder = cache.filePath(QStringLiteral("ffmpeg"));
    return location;
}

QString FFmpegLocation::binFolder() const
{
    return QDir(installFolder).filePath(archiveTopFolder() + QStringLiteral("/bin"));
}

QString FFmpegLocation::ffmpegPath() const
{
    return QDir(binFolder()).filePath(QString::fromLatin1(kFFmpegProgram));
}

QString FFmpegLocation::ffprobePath() const
{
    return QDir(binFolder()).filePath(QString::fromLatin1(kFFprobeProgram));
}

bool FFmpegLocation::isInstalled() const
{
    return QFileInfo::exists(ffmpegPath()) && QFileInfo::exists(ffprobePath());
}

} // namespace vandrel::services
