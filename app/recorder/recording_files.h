#pragma once

#include <QString>
#include <QStringList>

namespace vandrel::recorder {

// File operations of the recorder that never overwrite another recording.
class RecordingFiles {
public:
    // The file name after the last separator (either kind).
    static QString fileNameOf(const QString& path);
    // `fileName` in `folder`, or, when that exists, the first free "<base>_<n>.<suffix>".
    static QString uniquePathIn(const QString& folder, const QString& fileName);
    // Moves the file into the folder under its own name (made unique); empty on failure.
    static QString moveInto(const QString& path, const QString& folder);
    // Copies the file into the folder under its own name (made unique); empty on failure.
    static QString copyInto(const QString& path, const QString& folder);
    // False for an MP4 (or QuickTime) file that does not play: cut off, overwritten, or without a
    // track. Other kinds of file pass.
    static bool isCompleteMp4(const QString& path);
    // One "file '<path>'" line per file, a "'" written as "'\''", joined with "\n".
    static QString concatList(const QStringList& paths);
};

} // namespace vandrel::recorder
