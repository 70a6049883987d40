#pragma once

#include <QString>

namespace vandrel::recorder {

enum class RecordStatus { recording, pause, stop };

// "RecordStatus." followed by the value's name.
QString toString(RecordStatus status);

} // namespace vandrel::recorder
