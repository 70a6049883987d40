#pragma once

#include <QString>

namespace vandrel::services {

// Unpacks a ZIP archive with libzip. Safe to run on a worker thread (it touches no QObject of
// another thread).
class ZipExtractor {
public:
    // Unpacks every entry below targetFolder, keeping the Unix execute bits of the entries. Every
    // entry name is checked before anything is written: an absolute name, one that climbs out of
    // the target, or a symbolic link refuses the whole archive. Each file is written to a temporary
    // name and renamed, so a reader never sees half a program. On failure, error says why.
    static bool extractAll(const QString& archivePath, const QString& targetFolder, QString* error = nullptr);
};

} // namespace vandrel::services
