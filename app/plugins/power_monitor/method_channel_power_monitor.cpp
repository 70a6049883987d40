/*
 * Follows the display and user-presence power settings for a list of observers. The first observer
 * starts listening on the plug-in's event channel and registers the Windows notifications. Each
 * event is matched to its setting by GUID text, its status is decoded, and the observers still in
 * the list are told. Removing the last observer releases both the listening and the registrations.
 * Observers are kept as raw pointers and are not owned.
 */
#include "app/plugins/power_monitor/method_channel_power_monitor.h"

#include "platform/engine/app/app_event_channel.h"
#include "platform/win32/windows_api.h"

#include <algorithm>

namespace vandrel::app_plugins {

using engine::EncodableValue;

namespace {

// Both texts are upper-cased before comparing, so a GUID in lower case still finds its setting.
std::optional<PowerSetting> settingOf(const QString& guid)
{
    for (const auto setting : kAllPowerSettings) {
        if (guidOf(setting).toUpper() == guid.toUpper()) {
            return setting;
        }
    }
    return std::nullopt;
}

} // namespace

// Releases every Windows registration still held; the event subscription ends with its member.
MethodChannelPowerMonitor::~MethodChannelPowerMonitor()
{
    unregisterNotifications();
}

void MethodChannelPowerMonitor::addObserver(PowerSettingObserver* observer)
{
    m_observers.push_back(observer);
    // Held registrations mean listening is already running; with none held, each added observer
    // tries again. Adding the same observer twice stores it twice, and one removeObserver call
    // takes away only one copy.
    if (!m_registrations.empty()) {
        return;
    }
    if (!m_subscription) {
        m_subscription = engine::AppEventChannel(kEventChannel).listen([this](const EncodableValue& event) {
            handleEvent(event);
        });
    }
    registerNotifications();
}

void MethodChannelPowerMonitor::removeObserver(PowerSettingObserver* observer)
{
    const auto found = std::find(m_observers.begin(), m_observers.end(), observer);
    if (found != m_observers.end()) {
        m_observers.erase(found);
    }
    if (!m_observers.empty()) {
        return;
    }
    // Only once the last observer has gone are the subscription and every registration released.
    m_subscription.reset();
    unregisterNotifications();
}

void MethodChannelPowerMonitor::registerNotifications()
{
    // Every setting is registered against the window that is in the foreground at this moment.
    HWND window = GetForegroundWindow();
    for (const auto setting : kAllPowerSettings) {
        // Settings already registered are skipped, so a retry only fills the gaps.
        if (m_registrations.count(setting) != 0) {
            continue;
        }
        GUID guid {};
        const std::wstring text = guidOf(setting).toStdWString();
        // A GUID text that does not parse leaves its setting unregistered.
        if (FAILED(CLSIDFromString(text.c_str(), &guid))) {
            continue;
        }
        // Without a foreground window nothing is registered, and the next observer tries again.
        if (HPOWERNOTIFY handle = RegisterPowerSettingNotification(window, &guid, DEVICE_NOTIFY_WINDOW_HANDLE)) {
            m_registrations.emplace(setting, handle);
        }
    }
}

void MethodChannelPowerMonitor::unregisterNotifications()
{
    for (const auto& [setting, handle] : m_registrations) {
        UnregisterPowerSettingNotification(handle);
    }
    m_registrations.clear();
}

void MethodChannelPowerMonitor::handleEvent(const EncodableValue& event)
{
    const auto* guidValue = event.find(EncodableValue("guid"));
    const auto* statusValue = event.find(EncodableValue("status"));
    const auto* guid = guidValue != nullptr ? guidValue->getIf<std::string>() : nullptr;
    // A missing key, a guid that is not text or a status that is not an integer drops the event.
    const auto status = statusValue != nullptr ? statusValue->IntegerValue() : std::nullopt;
    if (guid == nullptr || !status) {
        return;
    }
    const auto setting = settingOf(QString::fromStdString(*guid));
    if (!setting) {
        return;
    }
    // Over a copy: an observer may remove itself (home does, when it closes).
    const auto observers = m_observers;
    // Checked again before each call, so an observer removed by an earlier one during this pass is
    // not called.
    const auto stillObserving = [this](PowerSettingObserver* observer) {
        return std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end();
    };
    switch (*setting) {
    case PowerSetting::GUID_CONSOLE_DISPLAY_STATE:
        // A status outside the setting's states, for example 5, reaches no observer.
        if (const auto state = fromStatus<ConsoleDisplayState>(*status)) {
            for (auto* observer : observers) {
                if (stillObserving(observer)) {
                    observer->didChangeConsoleDisplayState(*state);
                }
            }
        }
        break;
    case PowerSetting::GUID_SESSION_DISPLAY_STATUS:
        if (const auto state = fromStatus<SessionDisplayState>(*status)) {
            for (auto* observer : observers) {
                if (stillObserving(observer)) {
                    observer->didChangeSessionDisplayState(*state);
                }
            }
        }
        break;
    case PowerSetting::GUID_SESSION_USER_PRESENCE:
        // User presence knows only 0 and 2, so a status of 1 calls no observer.
        if (const auto state = fromStatus<SessionUserState>(*status)) {
            for (auto* observer : observers) {
                if (stillObserving(observer)) {
                    observer->didChangeSessionUserState(*state);
                }
            }
        }
        break;
    }
}

} // namespace vandrel::app_plugins
