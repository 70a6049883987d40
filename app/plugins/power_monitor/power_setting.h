/*
 * Lists the three power settings the application follows and maps each one to the GUID text used
 * to register it with Windows and to recognise its events.
 */
#pragma once

#include <QString>

#include <array>

namespace vandrel::app_plugins {

// The power settings whose changes the application follows, each with its Windows GUID text.
enum class PowerSetting { GUID_CONSOLE_DISPLAY_STATE, GUID_SESSION_DISPLAY_STATUS, GUID_SESSION_USER_PRESENCE };

// Registration and event matching both walk this array, so a new setting must be added here as
// well as to guidOf.
inline constexpr std::array<PowerSetting, 3> kAllPowerSettings {
    PowerSetting::GUID_CONSOLE_DISPLAY_STATE,
    PowerSetting::GUID_SESSION_DISPLAY_STATUS,
    PowerSetting::GUID_SESSION_USER_PRESENCE,
};

inline QString guidOf(PowerSetting setting)
{
    switch (setting) {
    case PowerSetting::GUID_CONSOLE_DISPLAY_STATE:
        return QStringLiteral("{6FE69556-704A-47A0-8F24-C28D936FDA47}");
    case PowerSetting::GUID_SESSION_DISPLAY_STATUS:
        return QStringLiteral("{2B84C20E-AD23-4DDF-93DB-05FFBD7EFCA5}");
    case PowerSetting::GUID_SESSION_USER_PRESENCE:
        return QStringLiteral("{3C0F4548-C03F-4C4D-B9F2-237EDE686376}");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

} // namespace vandrel::app_plugins
