#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

namespace vandrel::app_plugins {

// Free and total bytes of the volume that holds a folder.
class StorageUtilityPlatform {
public:
    virtual ~StorageUtilityPlatform() = default;
    virtual QCoro::Task<qint64> getFreeBytes(QString path) = 0;
    virtual QCoro::Task<qint64> getTotalBytes(QString path) = 0;

    // The current instance: StorageUtilityWindows, which this build always has (it calls the
    // Windows API, or its stand-in).
    static StorageUtilityPlatform& instance();
    static void setInstance(std::shared_ptr<StorageUtilityPlatform> platform);
};

} // namespace vandrel::app_plugins
