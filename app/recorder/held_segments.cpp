#include "app/recorder/held_segments.h"

#include "app/recorder/recording_files.h"
#include "platform/plugins/camera/recording_leftovers.h"

#include <QDir>
#include <QFile>

namespace vandrel::recorder {

namespace {

const QString kLockSuffix = QStringLiteral(".lock");
const QString kRemovalSuffix = QStringLiteral(".rmlock");

QString key(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

QString HeldSegments::moveIn(const QString& path, const QString& folder)
{
    const QString target = RecordingFiles::uniquePathIn(folder, RecordingFiles::fileNameOf(path));
    auto guard = lock(target);
    if (!guard || !QFile::rename(path, target)) {
        return {};
    }
    m_locks[key(target)] = std::move(guard);
    return target;
}

void HeldSegments::release(const QString& path)
{
    m_locks.erase(key(path));
}

HeldSegments HeldSegments::take(const QStringList& paths)
{
    HeldSegments taken;
    for (const auto& path : paths) {
        const auto found = m_locks.find(key(path));
        if (found != m_locks.end()) {
            taken.m_locks.insert(m_locks.extract(found));
        }
    }
    return taken;
}

std::unique_ptr<QLockFile> HeldSegments::lock(const QString& path)
{
    return platform::RecordingLeftovers::lockRecording(path);
}

bool HeldSegments::isHeld(const QFileInfo& file)
{
    QString path = file.absoluteFilePath();
    if (path.endsWith(kRemovalSuffix)) {
        // Someone is removing a dead holder's lock at this moment.
        return true;
    }
    if (path.endsWith(kLockSuffix)) {
        path.chop(kLockSuffix.size());
    }
    // Taking the lock succeeds when nobody holds it, and removes a dead holder's lock on the way;
    // letting go again leaves no lock file behind.
    return lock(path) == nullptr;
}

bool HeldSegments::isLockFile(const QFileInfo& file)
{
    const QString name = file.fileName();
    return name.endsWith(kLockSuffix) || name.endsWith(kRemovalSuffix);
}

} // namespace vandrel::recorder
