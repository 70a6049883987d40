/*
 * Keeps the process-wide StorageUtilityPlatform in a function-local static. It is created on first
 * use as a StorageUtilityWindows and can be replaced through setInstance.
 */
#include "app/plugins/storage_utility/storage_utility_platform.h"

#include "app/plugins/storage_utility/storage_utility_windows.h"

namespace vandrel::app_plugins {

namespace {

std::shared_ptr<StorageUtilityPlatform>& current()
{
    static std::shared_ptr<StorageUtilityPlatform> platform = std::make_shared<StorageUtilityWindows>();
    return platform;
}

} // namespace

StorageUtilityPlatform& StorageUtilityPlatform::instance()
{
    return *current();
}

void StorageUtilityPlatform::setInstance(std::shared_ptr<StorageUtilityPlatform> platform)
{
    // A null replacement is ignored, so instance() never dereferences an empty pointer.
    if (platform) {
        current() = std::move(platform);
    }
}

} // namespace vandrel::app_plugins
