/*
 * Keeps a process-wide count of claims per normalized absolute path, so clean-up can skip claimed
 * files and the folders above them. hold() increments the count and returns a TempFileHold that
 * carries the same key. The hold's destructor or release() decrements the count, and the entry
 * disappears at zero. removeFolderExceptHeld walks a folder recursively: it deletes whole subtrees
 * that hold nothing and descends only into those that do.
 */
#include "app/services/utility/temp_file_holds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace vandrel::services {

namespace {

// Created on its first call, so no use depends on the initialization order of statics across
// files.
QHash<QString, int>& holds()
{
    static QHash<QString, int> counts;
    return counts;
}

QString normalized(const QString& path)
{
    // Keys are absolute and cleaned, so "temp/../temp/a.jpg" and "temp/a.jpg" resolve to one
    // entry.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// True when a held path is the folder itself or lies below it.
bool holdsSomethingIn(const QString& folder)
{
    // The trailing slash keeps "/t/a" from matching a held "/t/ab".
    const auto prefix = folder + QLatin1Char('/');
    for (auto it = holds().cbegin(); it != holds().cend(); ++it) {
        if (it.key() == folder || it.key().startsWith(prefix)) {
            return true;
        }
    }
    return false;
}

void removeEntry(const QFileInfo& entry)
{
    const auto path = normalized(entry.filePath());
    if (holds().contains(path)) {
        return;
    }
    // A link is removed as itself; its target is never followed.
    if (entry.isDir() && !entry.isSymLink()) {
        // A subtree with no held path is deleted in one call; otherwise each child is handled
        // separately, so held ones survive.
        if (!holdsSomethingIn(path)) {
            QDir(path).removeRecursively();
            return;
        }
        const auto children
            = QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const auto& child : children) {
            removeEntry(child);
        }
        return;
    }
    QFile::remove(entry.filePath());
}

} // namespace

TempFileHold::TempFileHold(QString path)
    : m_path(std::move(path))
{
}

TempFileHold::~TempFileHold()
{
    release();
}

TempFileHold::TempFileHold(TempFileHold&& other) noexcept
    : m_path(std::exchange(other.m_path, QString()))
{
}

TempFileHold& TempFileHold::operator=(TempFileHold&& other) noexcept
{
    if (this != &other) {
        release();
        m_path = std::exchange(other.m_path, QString());
    }
    return *this;
}

void TempFileHold::release()
{
    if (!m_path.isEmpty()) {
        TempFileHolds::release(std::exchange(m_path, QString()));
    }
}

TempFileHold TempFileHolds::hold(const QString& path)
{
    const auto key = normalized(path);
    ++holds()[key];
    return TempFileHold(key);
}

bool TempFileHolds::isHeld(const QString& path)
{
    return holds().contains(normalized(path));
}

void TempFileHolds::release(const QString& path)
{
    // No normalizing here: the path comes from a TempFileHold, whose key hold() already
    // normalized.
    const auto it = holds().find(path);
    if (it != holds().end() && --it.value() <= 0) {
        holds().erase(it);
    }
}

void TempFileHolds::removeFileUnlessHeld(const QString& path)
{
    if (path.isEmpty() || isHeld(path)) {
        return;
    }
    QFile::remove(path);
}

void TempFileHolds::removeFolderExceptHeld(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.exists() || !info.isDir()) {
        return;
    }
    removeEntry(info);
    // A folder emptied except for held entries stays; one left empty is removed.
    QDir().rmdir(normalized(folder));
}

} // namespace vandrel::services
