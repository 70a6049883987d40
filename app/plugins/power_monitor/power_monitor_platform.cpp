/*
 * Keeps the one power monitor platform, a MethodChannelPowerMonitor built on first use, and lets
 * setInstance swap it.
 */
#include "app/plugins/power_monitor/power_monitor_platform.h"

#include "app/plugins/power_monitor/method_channel_power_monitor.h"

namespace vandrel::app_plugins {

namespace {

std::shared_ptr<PowerMonitorPlatform>& current()
{
    // Built lazily on the first call of instance or setInstance.
    static std::shared_ptr<PowerMonitorPlatform> platform = std::make_shared<MethodChannelPowerMonitor>();
    return platform;
}

} // namespace

PowerMonitorPlatform& PowerMonitorPlatform::instance()
{
    return *current();
}

void PowerMonitorPlatform::setInstance(std::shared_ptr<PowerMonitorPlatform> platform)
{
    // A null argument keeps the current platform, so instance always has one to return.
    if (platform) {
        current() = std::move(platform);
    }
}

} // namespace vandrel::app_plugins
