/*
 * A static front that passes each observer to the current power monitor platform, so after
 * setInstance later calls go to the new instance.
 */
#include "app/plugins/power_monitor/power_monitor.h"

#include "app/plugins/power_monitor/power_monitor_platform.h"

namespace vandrel::app_plugins {

void PowerMonitor::addObserver(PowerSettingObserver* observer)
{
    PowerMonitorPlatform::instance().addObserver(observer);
}

void PowerMonitor::removeObserver(PowerSettingObserver* observer)
{
    PowerMonitorPlatform::instance().removeObserver(observer);
}

} // namespace vandrel::app_plugins
