#pragma once

#include <cstdint>
#include <optional>

namespace vandrel::app_plugins {

// Each member carries the status value that Windows sends for its setting.
enum class ConsoleDisplayState { off = 0, on = 1, dimmed = 2 };
enum class SessionDisplayState { off = 0, on = 1, dimmed = 2 };
enum class SessionUserState { present = 0, inactive = 2 };

// The member whose value equals the status; none for a status that no member carries.
template <typename State> std::optional<State> fromStatus(std::int64_t status);

template <> inline std::optional<ConsoleDisplayState> fromStatus<ConsoleDisplayState>(std::int64_t status)
{
    return status >= 0 && status <= 2 ? std::optional(static_cast<ConsoleDisplayState>(status)) : std::nullopt;
}

template <> inline std::optional<SessionDisplayState> fromStatus<SessionDisplayState>(std::int64_t status)
{
    return status >= 0 && status <= 2 ? std::optional(static_cast<SessionDisplayState>(status)) : std::nullopt;
}

template <> inline std::optional<SessionUserState> fromStatus<SessionUserState>(std::int64_t status)
{
    return status == 0 || status == 2 ? std::optional(static_cast<SessionUserState>(status)) : std::nullopt;
}

} // namespace vandrel::app_plugins
