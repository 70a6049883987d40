/*
 * Keeps recordings that were not saved in "unsaved_" folders under the result directory, and lists
 * those folders. It also tracks, in one registry for the whole process, the segments and stamps of
 * merges still running. MergeInFlight adds its entries when constructed and removes them when
 * destroyed, and inUse reads the registry so an opening leaves those files alone.
 */
#include "app/recorder/unsaved_recordings.h"

#include "app/recorder/path_utils.h"
#include "app/recorder/recording_files.h"

#include <QDir>
#include <QSet>

namespace vandrel::recorder {

namespace {

const QString kPrefix = QStringLiteral("unsaved_");

// Uses the absolute path with native separators, so differently spelled paths to one file compare
// equal in the registry.
QString key(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

struct InUse {
    QSet<QString> segments;
    QSet<QString> stamps;
};

// Function-local static: one registry shared by every MergeInFlight and inUse, built on first use.
InUse& inUseFiles()
{
    static InUse files;
    return files;
}

} // namespace

UnsavedRecordings::Kept UnsavedRecordings::keep(const QStringList& files, qint64 stamp)
{
    Kept kept;
    QString folder;
    try {
        // An exception while finding or creating the folder leaves it empty, and then no file is
        // moved.
        folder = RecordingFiles::uniquePathIn(PathUtils::getResultDirectory(), kPrefix + QString::number(stamp));
        if (!QDir().mkpath(folder)) {
            folder.clear();
        }
    } catch (const std::exception&) {
        folder.clear();
    }
    for (const auto& file : files) {
        const auto moved = folder.isEmpty() ? QString() : RecordingFiles::moveInto(file, folder);
        if (moved.isEmpty()) {
            // all drops to false as soon as one file stays where it was; that file's original path
            // is reported.
            kept.all = false;
        } else {
            kept.folder = folder;
        }
        kept.paths.append(moved.isEmpty() ? file : moved);
    }
    // A folder that received nothing is removed again.
    if (kept.folder.isEmpty() && !folder.isEmpty()) {
        QDir().rmdir(folder);
    }
    return kept;
}

QStringList UnsavedRecordings::folders()
{
    QStringList folders;
    const QDir result(PathUtils::getResultDirectory());
    const auto names = result.entryList({ kPrefix + QLatin1Char('*') }, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const auto& name : names) {
        // An emptied folder is removed here instead of being listed.
        if (QDir(result.filePath(name)).isEmpty()) {
            result.rmdir(name);
            continue;
        }
        folders.append(QDir::toNativeSeparators(result.filePath(name)));
    }
    return folders;
}

UnsavedRecordings::MergeInFlight::MergeInFlight(const QStringList& segments, qint64 stamp)
    : m_segments(segments)
    , m_stamp(QString::number(stamp))
{
    auto& files = inUseFiles();
    for (const auto& segment : m_segments) {
        files.segments.insert(key(segment));
    }
    files.stamps.insert(m_stamp);
}

UnsavedRecordings::MergeInFlight::~MergeInFlight()
{
    auto& files = inUseFiles();
    for (const auto& segment : m_segments) {
        files.segments.remove(key(segment));
    }
    files.stamps.remove(m_stamp);
}

bool UnsavedRecordings::inUse(const QFileInfo& file)
{
    // A list or output made unique carries "_<n>" after the stamp.
    const QString stamp = file.completeBaseName().section(QLatin1Char('_'), 0, 0);
    // Example: "1700_2.mp4" has the complete base name "1700_2", whose first section is "1700". A
    // file is in use when its stamp or its exact path is registered.
    return inUseFiles().segments.contains(key(file.absoluteFilePath())) || inUseFiles().stamps.contains(stamp);
}

} // namespace vandrel::recorder
