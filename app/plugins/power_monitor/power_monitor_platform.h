#pragma once

#include "app/plugins/power_monitor/power_setting_observer.h"

#include <memory>

namespace vandrel::app_plugins {

// The platform's half of the power monitor.
class PowerMonitorPlatform {
public:
    virtual ~PowerMonitorPlatform() = default;

    virtual void addObserver(PowerSettingObserver* observer) = 0;
    virtual void removeObserver(PowerSettingObserver* observer) = 0;

    // The single instance (MethodChannelPowerMonitor unless replaced).
    static PowerMonitorPlatform& instance();
    static void setInstance(std::shared_ptr<PowerMonitorPlatform> platform);
};

} // namespace vandrel::app_plugins
