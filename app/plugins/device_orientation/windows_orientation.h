#pragma once

namespace vandrel::app_plugins {

// Windows' display orientation codes 0 to 3.
enum class WindowsOrientation { DMDO_DEFAULT = 0, DMDO_90 = 1, DMDO_180 = 2, DMDO_270 = 3 };

} // namespace vandrel::app_plugins
