#pragma once

#include "app/plugins/power_monitor/power_setting_observer.h"

namespace vandrel::app_plugins {

// Display and presence changes for the application's observers.
class PowerMonitor {
public:
    static void addObserver(PowerSettingObserver* observer);
    static void removeObserver(PowerSettingObserver* observer);
};

} // namespace vandrel::app_plugins
