/*
 * Finds the recordings an earlier run left behind and holds the lock that marks a recording as
 * being written. The test for a live writer is whether the lock file can be taken. Only files
 * whose lock this run gets are looked at. Those with media lose a torn last fragment and are
 * returned; those without are deleted.
 */
#include "platform/plugins/camera/recording_leftovers.h"

#include "platform/plugins/camera/recording_file_check.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

namespace vandrel::platform {

namespace {

Q_LOGGING_CATEGORY(lcCamera, "vandrel.camera")

const QString kLockSuffix = QStringLiteral(".lock");

std::unique_ptr<QLockFile> tryLock(const QString& path)
{
    // The lock file is the recording's path plus ".lock", which lets collect() get the recording's
    // name back by chopping the suffix.
    auto lock = std::make_unique<QLockFile>(path + kLockSuffix);
    // Only a holder that is gone makes a lock stale: a recording may run for forty minutes.
    lock->setStaleLockTime(0);
    // A zero timeout returns at once, with no waiting on a holder that is still alive.
    if (!lock->tryLock(0)) {
        return nullptr;
    }
    return lock;
}

} // namespace

std::unique_ptr<QLockFile> RecordingLeftovers::lockRecording(const QString& path)
{
    return tryLock(path);
}

void RecordingLeftovers::cutTornFragment(const QString& path)
{
    if (const auto playable = RecordingFileCheck::playableLength(path)) {
        if (!QFile::resize(path, *playable)) {
            qCWarning(lcCamera) << "cannot cut the unfinished end off a recording:" << path;
        }
    }
}

QStringList RecordingLeftovers::collect(const QString& folder)
{
    const QDir dir(folder);
    QStringList recordings;
    for (const auto& name : dir.entryList(QDir::Files, QDir::Name)) {
        if (name.endsWith(kLockSuffix)) {
            // A lock whose MP4 is gone is queued under the recording's name. Locking it below and
            // letting that lock go out of scope deletes the lock file. When the MP4 still exists,
            // only the MP4 branch adds it, so no path is queued twice.
            const QString recording = name.chopped(kLockSuffix.size());
            if (!dir.exists(recording)) {
                recordings.append(dir.filePath(recording));
            }
        } else if (name.endsWith(QStringLiteral(".mp4"), Qt::CaseInsensitive)) {
            recordings.append(dir.filePath(name));
        }
    }
    QStringList kept;
    for (const auto& recording : recordings) {
        // The lock stays held through the checks, the cut and the removal. A run that wants this
        // path in the meantime fails to lock it.
        const auto lock = tryLock(recording);
        if (!lock) {
            continue;
        }
        // Also skips an orphaned lock's path, whose file never existed.
        if (!QFile::exists(recording)) {
            continue;
        }
        if (RecordingFileCheck::holdsMedia(recording)) {
            cutTornFragment(recording);
            if (!RecordingFileCheck::plays(recording)) {
                qCWarning(lcCamera) << "a recording of an earlier run was cut off before it was finished:" << recording;
            }
            kept.append(recording);
        } else if (!QFile::remove(recording)) {
            qCWarning(lcCamera) << "cannot remove an empty recording of an earlier run:" << recording;
        }
    }
    return kept;
}

} // namespace vandrel::platform
