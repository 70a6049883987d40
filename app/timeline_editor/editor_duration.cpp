/*
 * Formats a span as zero-padded minutes and seconds.
 */
#include "app/timeline_editor/editor_duration.h"

namespace vandrel::timeline_editor {

QString toMMSS(Duration d)
{
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(d).count();
    // Hours are dropped: 3725 s gives "02:05".
    return QStringLiteral("%1:%2")
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace vandrel::timeline_editor
