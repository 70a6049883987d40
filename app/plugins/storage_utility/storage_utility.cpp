/*
 * Gives the free and total bytes for the user's documents folder. Each call asks whichever
 * StorageUtilityPlatform instance is current at the moment it is made.
 */
#include "app/plugins/storage_utility/storage_utility.h"

#include "app/plugins/storage_utility/storage_utility_platform.h"

#include <QStandardPaths>

namespace vandrel::app_plugins::storage_utility {

namespace {

QString documentsFolder()
{
    // Empty when Qt cannot determine the location; the path is passed on unchanged.
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace

QCoro::Task<qint64> getFreeBytes()
{
    co_return co_await StorageUtilityPlatform::instance().getFreeBytes(documentsFolder());
}

QCoro::Task<qint64> getTotalBytes()
{
    co_return co_await StorageUtilityPlatform::instance().getTotalBytes(documentsFolder());
}

} // namespace vandrel::app_plugins::storage_utility
