#pragma once

#include "app/plugins/storage_utility/storage_utility_platform.h"

namespace vandrel::app_plugins {

// Asks Windows directly (GetDiskFreeSpaceExW); a failed query gives 0 bytes.
class StorageUtilityWindows : public StorageUtilityPlatform {
public:
    // Makes this the current instance (the plug-in registration at start-up runs it).
    static void registerWith();

    // The smaller of the bytes free to the caller (a quota) and the volume's free bytes.
    QCoro::Task<qint64> getFreeBytes(QString path) override;
    QCoro::Task<qint64> getTotalBytes(QString path) override;

    static qint64 freeBytesOf(const QString& path);
    static qint64 totalBytesOf(const QString& path);
};

} // namespace vandrel::app_plugins
