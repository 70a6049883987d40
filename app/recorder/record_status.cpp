/*
 * Turns a RecordStatus into its qualified name.
 */
#include "app/recorder/record_status.h"

namespace vandrel::recorder {

QString toString(RecordStatus status)
{
    switch (status) {
    case RecordStatus::recording:
        return QStringLiteral("RecordStatus.recording");
    case RecordStatus::pause:
        return QStringLiteral("RecordStatus.pause");
    // stop breaks out to the final return, which also answers for any value outside the three
    // listed.
    case RecordStatus::stop:
        break;
    }
    return QStringLiteral("RecordStatus.stop");
}

} // namespace vandrel::recorder
