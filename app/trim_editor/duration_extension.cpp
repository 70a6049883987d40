/*
 * Formats durations as clock text. Both public forms share format and differ only in whether a
 * sub-second length rounds up.
 */
#include "app/trim_editor/duration_extension.h"

namespace vandrel::trim_editor {

namespace {

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString format(Duration duration, bool roundUpBelowOneSecond)
{
    const qint64 milliseconds = wholeMilliseconds(duration);
    const qint64 totalSeconds = milliseconds / 1000;
    const qint64 hours = totalSeconds / 3600;
    // Minutes and seconds are totals that are reduced mod 60 when printed. For example, 3,725,000
    // ms gives hours 1, minutes 62 and seconds 3725, which prints as "01:02:05".
    const qint64 minutes = totalSeconds / 60;
    qint64 seconds = totalSeconds;
    // With rounding, 400 ms shows as "00:01"; without it, "00:00". Zero stays "00:00" either way.
    if (roundUpBelowOneSecond && seconds == 0 && milliseconds > 0) {
        seconds = 1;
    }
    const QString minuteSecond = twoDigits(minutes % 60) + QLatin1Char(':') + twoDigits(seconds % 60);
    return hours != 0 ? twoDigits(hours % 99) + QLatin1Char(':') + minuteSecond : minuteSecond;
}

} // namespace

QString DurationExtension::toTimeString(Duration duration)
{
    return format(duration, true);
}

QString DurationExtension::toEraseModeTimeString(Duration duration)
{
    return format(duration, false);
}

} // namespace vandrel::trim_editor
