#pragma once

#include <QLockFile>
#include <QString>
#include <QStringList>

#include <memory>

namespace vandrel::platform {

// The files a camera records into its own folder, each guarded by a lock file for as long as it
// is being written, so that a later run can tell the recording of a program that was killed from
// one still under way in another.
class RecordingLeftovers {
public:
    // Locks the recording about to be written at `path`; null when another run holds it.
    static std::unique_ptr<QLockFile> lockRecording(const QString& path);

    // A fragmented recording that ends in a fragment torn off by the death of its writer loses that
    // fragment: the rest then plays to its end, where the torn part would stop a player with an
    // error. Any other file stays as it is.
    static void cutTornFragment(const QString& path);

    // The recordings in `folder` (MP4 files) that no running program writes: what a program killed
    // in the middle of a recording leaves. Those that hold media are returned for the caller to take
    // over, whether they play or not, since they hold the user's footage (less a torn fragment);
    // those without any media are removed, and so is every lock file that guards nothing any more.
    static QStringList collect(const QString& folder);
};

} // namespace vandrel::platform
