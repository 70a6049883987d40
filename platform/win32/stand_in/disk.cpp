// Free disk space from statvfs.

#include "platform/win32/stand_in/win32_functions.h"

#include <QString>

#include <sys/statvfs.h>

extern "C" {

BOOL GetDiskFreeSpaceExW(LPCWSTR directory, PULARGE_INTEGER freeBytesAvailableToCaller,
    PULARGE_INTEGER totalNumberOfBytes, PULARGE_INTEGER totalNumberOfFreeBytes)
{
    // A null directory asks about the volume of the current working directory ("."). Wide text is
    // converted to UTF-8 for statvfs.
    const QByteArray path = directory != nullptr ? QString::fromWCharArray(directory).toUtf8() : QByteArray(".");
    struct statvfs volume { };
    if (statvfs(path.constData(), &volume) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // Block counts are in f_frsize units, and f_bsize is used when f_frsize is zero. For example,
    // 1,000 available blocks of 4096 bytes give 4,096,000 bytes.
    const ULONGLONG unit = volume.f_frsize != 0 ? volume.f_frsize : volume.f_bsize;
    if (freeBytesAvailableToCaller != nullptr) {
        // What an unprivileged caller may still write: the volume's free blocks less the reserve.
        freeBytesAvailableToCaller->QuadPart = static_cast<ULONGLONG>(volume.f_bavail) * unit;
    }
    if (totalNumberOfBytes != nullptr) {
        // Each output is optional; a null pointer skips it.
        totalNumberOfBytes->QuadPart = static_cast<ULONGLONG>(volume.f_blocks) * unit;
    }
    if (totalNumberOfFreeBytes != nullptr) {
        totalNumberOfFreeBytes->QuadPart = static_cast<ULONGLONG>(volume.f_bfree) * unit;
    }
    return TRUE;
}

} // extern "C"
