/*
 * Converts the editor's millisecond selection into kept ranges in seconds and wraps them, with the
 * input path and the probe output, in a KeptRangesCommand. Trim keeps one range; erase keeps up to
 * two, around the removed part.
 */
#include "app/trim_editor/trim_commands.h"

namespace vandrel::trim_editor {

double TrimCommands::inSeconds(qint64 milliseconds)
{
    return static_cast<double>(milliseconds) / 1000.0;
}

QList<services::KeptRange> TrimCommands::trimRanges(qint64 fromMs, qint64 toMs)
{
    return { { inSeconds(fromMs), inSeconds(toMs) } };
}

QList<services::KeptRange> TrimCommands::eraseRanges(qint64 fromMs, qint64 toMs, bool toTheEnd)
{
    QList<services::KeptRange> kept;
    // A range starting at 0 leaves nothing before it. Erasing 2000..5000 ms of a longer video
    // keeps 0..2.0 s and everything from 5.0 s on.
    if (fromMs > 0) {
        kept << services::KeptRange { 0, inSeconds(fromMs) };
    }
    // An empty range after the erased one would only add a join.
    if (!toTheEnd) {
        kept << services::KeptRange { inSeconds(toMs), -1 };
    }
    return kept;
}

services::KeptRangesCommand TrimCommands::trim(
    qint64 fromMs, qint64 toMs, const QString& input, const QByteArray& probe)
{
    return services::KeptRangesCommand(input, trimRanges(fromMs, toMs), probe);
}

services::KeptRangesCommand TrimCommands::erase(
    qint64 fromMs, qint64 toMs, bool toTheEnd, const QString& input, const QByteArray& probe)
{
    return services::KeptRangesCommand(input, eraseRanges(fromMs, toMs, toTheEnd), probe);
}

} // namespace vandrel::trim_editor
