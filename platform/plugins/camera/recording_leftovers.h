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

    // Removes the recordings in `folder` (MP4 files and their lock files) that no running program
    // writes and that do not play: what a kill in the middle of a recording leaves. A leftover that
    // plays is kept and named in the log. Returns the kept ones.
    static QStringList removeUnplayable(const QString& folder);
};

} // namespace vandrel::platform
