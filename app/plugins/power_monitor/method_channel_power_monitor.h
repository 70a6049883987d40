#pragma once

#include "app/plugins/power_monitor/power_monitor_platform.h"
#include "app/plugins/power_monitor/power_setting.h"
#include "platform/engine/app/event_subscription.h"
#include "platform/engine/encodable_value.h"

#include <map>
#include <optional>
#include <vector>

namespace vandrel::app_plugins {

// Registers the display and presence notifications with Windows for the foreground window and
// receives the native plug-in's decoded notifications on "power_monitor/power_setting_event".
class MethodChannelPowerMonitor : public PowerMonitorPlatform {
public:
    static constexpr char kEventChannel[] = "power_monitor/power_setting_event";

    ~MethodChannelPowerMonitor() override;

    void addObserver(PowerSettingObserver* observer) override;
    void removeObserver(PowerSettingObserver* observer) override;

    bool isSubscribed() const { return m_subscription.has_value(); }
    std::size_t registrationCount() const { return m_registrations.size(); }
    // Calls the observers for one event of the channel; anything else than a map with a known
    // GUID and a status of its setting is dropped.
    void handleEvent(const engine::EncodableValue& event);

private:
    void registerNotifications();
    void unregisterNotifications();

    std::map<PowerSetting, void*> m_registrations;
    std::vector<PowerSettingObserver*> m_observers;
    std::optional<engine::EventSubscription> m_subscription;
};

} // namespace vandrel::app_plugins
