#pragma once

namespace vandrel::platform {

// What the platform reports about the battery's charging; `unknown` until the first reading.
enum class BatteryState { unknown, full, charging, discharging, connectedNotCharging };

} // namespace vandrel::platform
