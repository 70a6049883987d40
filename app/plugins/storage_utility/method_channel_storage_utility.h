#pragma once

#include "app/plugins/storage_utility/storage_utility_platform.h"

#include <stdexcept>
#include <string>

namespace vandrel::app_plugins {

class StorageSpaceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Asks a plug-in over a method channel, for platforms without the Windows call. The channel's name
// is the maker's plug-in domain followed by "/storage_utility".
class MethodChannelStorageUtility : public StorageUtilityPlatform {
public:
    explicit MethodChannelStorageUtility(std::string channel);

    // Throw StorageSpaceError when the plug-in gives no answer.
    QCoro::Task<qint64> getFreeBytes(QString path) override;
    QCoro::Task<qint64> getTotalBytes(QString path) override;

private:
    std::string m_channel;
};

} // namespace vandrel::app_plugins
