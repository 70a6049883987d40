/*
 * Unpacks a ZIP archive into a folder in two passes. The first pass resolves each entry name
 * against the absolute, cleaned target, refuses the whole archive on any bad name, stored link or
 * link already in the target, and collects the destinations. The second pass creates folders and
 * streams each file through a QSaveFile. The archive and each open entry are held by unique_ptrs
 * whose deleters close them, so every early return releases them. Every failure goes through fail,
 * which records a message and returns false.
 */
#include "app/services/media/zip_extractor.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <zip.h>

#include <memory>
#include <optional>
#include <sys/stat.h>

namespace vandrel::services {

namespace {

// zip_discard closes the archive without writing any change back, which suits an archive opened
// with ZIP_RDONLY.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Stores the message only when the caller gave somewhere to put it, and returns false so callers
// can write `return fail(...)`.
bool fail(QString* error, const QString& message)
{
    if (error != nullptr) {
        *error = message;
    }
    return false;
}

QFileDevice::Permissions permissionsOf(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    // Entries from a non-Unix system, or whose attributes cannot be read, get these defaults: read
    // and write for the owner, read for group and others.
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
        | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0 || system != ZIP_OPSYS_UNIX) {
        return permissions;
    }
    // A Unix archiver keeps st_mode in the high 16 bits of the external attributes. For a mode of
    // 0100755 all three execute bits are set, so all execute flags are added. Only execute bits
    // are taken over; read and write stay the defaults.
    const auto mode = attributes >> 16;
    if (mode & S_IXUSR) {
        permissions |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    }
    if (mode & S_IXGRP) {
        permissions |= QFileDevice::ExeGroup;
    }
    if (mode & S_IXOTH) {
        permissions |= QFileDevice::ExeOther;
    }
    return permissions;
}

bool isSymbolicLink(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0 || system != ZIP_OPSYS_UNIX) {
        return false;
    }
    // Uses the same high-16-bit mode, so an entry from a non-Unix system is never taken for a
    // link.
    return S_ISLNK(attributes >> 16);
}

// A link placed in the target beforehand would carry the unpacked files wherever it points.
std::optional<QString> linkOnTheWay(const QString& target, const QString& destination)
{
    // The destination starts with target plus '/', so this leaves the part below the target. For
    // target /t and destination /t/a/b/c.txt, the prefixes /t/a, /t/a/b and /t/a/b/c.txt are
    // checked in that order, and the first link found is returned. The last component is checked
    // too, so a link in place of the file itself is caught.
    const auto parts = destination.mid(target.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path = target;
    for (const auto& part : parts) {
        path += QLatin1Char('/') + part;
        if (QFileInfo(path).isSymLink()) {
            return path;
        }
    }
    return std::nullopt;
}

} // namespace

bool ZipExtractor::extractAll(const QString& archivePath, const QString& targetFolder, QString* error)
{
    int openError = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &openError));
    if (!archive) {
        return fail(
            error, QStringLiteral("cannot open the archive %1 (libzip error %2)").arg(archivePath).arg(openError));
    }
    // Cleaning the absolute path makes the prefix test compare like with like; a relative
    // "out/../x" becomes the absolute path of x.
    const auto target = QDir::cleanPath(QDir(targetFolder).absolutePath());
    // libzip gives -1 when it cannot count the entries.
    const auto count = zip_get_num_entries(archive.get(), 0);
    if (count < 0) {
        return fail(error, QStringLiteral("cannot list the archive %1").arg(archivePath));
    }

    // Check every name first, so a refused archive leaves nothing behind.
    QStringList destinations;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* rawName = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (rawName == nullptr) {
            return fail(error, QStringLiteral("cannot read entry %1 of the archive").arg(i));
        }
        const auto name = QString::fromUtf8(rawName);
        const auto destination = QDir::cleanPath(target + QLatin1Char('/') + name);
        // A name like "../evil" with target /t cleans to /evil and fails the prefix test. The
        // trailing '/' in the test keeps a sibling such as /t2 from passing. A name of "." cleans
        // to /t itself and is refused too. A backslash is refused outright.
        if (name.isEmpty() || QDir::isAbsolutePath(name) || name.contains(QLatin1Char('\\'))
            || !destination.startsWith(target + QLatin1Char('/'))) {
            return fail(error, QStringLiteral("the archive entry \"%1\" would land outside %2").arg(name, target));
        }
        if (isSymbolicLink(archive.get(), static_cast<zip_uint64_t>(i))) {
            return fail(error, QStringLiteral("the archive entry \"%1\" is a symbolic link").arg(name));
        }
        if (const auto link = linkOnTheWay(target, destination)) {
            return fail(error, QStringLiteral("%1 in the target folder is a symbolic link").arg(*link));
        }
        // A trailing slash marks a folder entry. cleanPath dropped it, so it is put back to tell
        // the second pass to create a folder instead of a file.
        destinations.append(name.endsWith(QLatin1Char('/')) ? destination + QLatin1Char('/') : destination);
    }

    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        // destinations was filled in the same index order, so entry i maps to destinations[i].
        const auto& destination = destinations.at(i);
        if (destination.endsWith(QLatin1Char('/'))) {
            if (!QDir().mkpath(destination)) {
                return fail(error, QStringLiteral("cannot create the folder %1").arg(destination));
            }
            continue;
        }
        // Parent folders are made for every file, so archives that list no folder entries still
        // unpack.
        if (!QDir().mkpath(QFileInfo(destination).absolutePath())) {
            return fail(error, QStringLiteral("cannot create the folder of %1").arg(destination));
        }
        std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive.get(), index, 0));
        if (!entry) {
            return fail(error, QStringLiteral("cannot read %1 from the archive").arg(destination));
        }
        QSaveFile out(destination);
        // Permissions are set on the open file before any data is written.
        if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(permissionsOf(archive.get(), index))) {
            return fail(error, QStringLiteral("cannot write %1: %2").arg(destination, out.errorString()));
        }
        char buffer[64 * 1024];
        zip_int64_t read = 0;
        // zip_fread gives the bytes read, 0 at the end and -1 on error. The loop stops on either,
        // and read tells which.
        while ((read = zip_fread(entry.get(), buffer, sizeof buffer)) > 0) {
            if (out.write(buffer, read) != read) {
                // cancelWriting drops the temporary file, so the destination never receives part
                // of an entry.
                out.cancelWriting();
                return fail(error, QStringLiteral("cannot write %1: %2").arg(destination, out.errorString()));
            }
        }
        // A negative read means the entry's data could not be decompressed or checked.
        if (read < 0) {
            out.cancelWriting();
            return fail(error, QStringLiteral("the archive entry for %1 is damaged").arg(destination));
        }
        // Only commit puts the written file at its destination name.
        if (!out.commit()) {
            return fail(error, QStringLiteral("cannot write %1: %2").arg(destination, out.errorString()));
        }
    }
    return true;
}

} // namespace vandrel::services
