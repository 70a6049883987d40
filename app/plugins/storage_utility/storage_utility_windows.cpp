/*
 * Answers free and total bytes by calling GetDiskFreeSpaceExW synchronously on the given path. The
 * coroutine overrides return that value without suspending.
 */
#include "app/plugins/storage_utility/storage_utility_windows.h"

#include "platform/win32/windows_api.h"

#include <algorithm>
#include <string>

namespace vandrel::app_plugins {

void StorageUtilityWindows::registerWith()
{
    setInstance(std::make_shared<StorageUtilityWindows>());
}

qint64 StorageUtilityWindows::freeBytesOf(const QString& path)
{
    const std::wstring directory = path.toStdWString();
    ULARGE_INTEGER availableToCaller {};
    ULARGE_INTEGER totalFree {};
    // Both outputs are zeroed beforehand, so a failed call returns 0 rather than undefined values.
    availableToCaller.QuadPart = 0;
    totalFree.QuadPart = 0;
    // On failure both stay 0.
    GetDiskFreeSpaceExW(directory.c_str(), &availableToCaller, nullptr, &totalFree);
    // Example: a caller limited to 5 GB by a quota on a volume with 100 GB free gets 5 GB.
    return static_cast<qint64>(std::min(availableToCaller.QuadPart, totalFree.QuadPart));
}

qint64 StorageUtilityWindows::totalBytesOf(const QString& path)
{
    const std::wstring directory = path.toStdWString();
    ULARGE_INTEGER total {};
    total.QuadPart = 0;
    // Only the volume's total is requested; the other two outputs are passed as null.
    GetDiskFreeSpaceExW(directory.c_str(), nullptr, &total, nullptr);
    return static_cast<qint64>(total.QuadPart);
}

QCoro::Task<qint64> StorageUtilityWindows::getFreeBytes(QString path)
{
    co_return freeBytesOf(path);
}

QCoro::Task<qint64> StorageUtilityWindows::getTotalBytes(QString path)
{
    co_return totalBytesOf(path);
}

} // namespace vandrel::app_plugins
