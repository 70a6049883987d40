#pragma once

#include "app/plugins/power_monitor/power_setting_states.h"

namespace vandrel::app_plugins {

// Told about display and presence changes; each operation does nothing unless overridden.
class PowerSettingObserver {
public:
    virtual ~PowerSettingObserver() = default;
    virtual void didChangeConsoleDisplayState(ConsoleDisplayState) { }
    virtual void didChangeSessionDisplayState(SessionDisplayState) { }
    virtual void didChangeSessionUserState(SessionUserState) { }
};

} // namespace vandrel::app_plugins
