#pragma once

#include <QFileInfo>
#include <QLockFile>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace vandrel::recorder {

// The stored segments of a running recording screen, each guarded by a lock file beside it for as
// long as the screen holds it. "rec_temp" is shared by every running copy of the program: an opening
// collects from it only what no running recorder holds (what a killed program left), and a lock
// whose holder is gone guards nothing.
class HeldSegments {
public:
    HeldSegments() = default;
    HeldSegments(HeldSegments&&) = default;
    HeldSegments& operator=(HeldSegments&&) = default;

    // Moves the file into the folder under its own name (made unique), locked before it lands
    // there; empty when it could not be moved.
    QString moveIn(const QString& path, const QString& folder);
    // The segment is no longer the screen's: merged, moved on or deleted.
    void release(const QString& path);
    // The locks of these segments, handed over to whatever outlives the screen with them.
    HeldSegments take(const QStringList& paths);

    // Locks a file about to be written (a merge list); null when a running recorder holds it.
    static std::unique_ptr<QLockFile> lock(const QString& path);
    // Whether a running recorder, of this program or another, holds the file (for a lock file:
    // what it guards). Asking removes the lock of a holder that is gone.
    static bool isHeld(const QFileInfo& file);
    // The lock files themselves, which only their guards touch.
    static bool isLockFile(const QFileInfo& file);

private:
    std::map<QString, std::unique_ptr<QLockFile>> m_locks;
};

} // namespace vandrel::recorder
