#pragma once

namespace vandrel::recorder {

// The recorder's three alerts; each answers true for "recorder__ok" and false for "recorder__cancel".
enum class RecorderDialog { lowBattery, noBattery, lowStorage };

} // namespace vandrel::recorder
