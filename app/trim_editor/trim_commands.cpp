#include "app/trim_editor/trim_commands.h"

namespace vandrel::trim_editor {

double TrimCommands::inSeconds(qint64 milliseconds)
{
    return static_cast<double>(milliseconds) / 1000.0;
}

services::KeptRangesCommand TrimCommands::trim(
    qint64 fromMs, qint64 toMs, const QString& input, const QByteArray& probe)
{
    return services::KeptRangesCommand(input, { { inSeconds(fromMs), inSeconds(toMs) } }, probe);
}

services::KeptRangesCommand TrimCommands::erase(
    qint64 fromMs, qint64 toMs, bool toTheEnd, const QString& input, const QByteArray& probe)
{
    QList<services::KeptRange> kept;
    if (fromMs > 0) {
        kept << services::KeptRange { 0, inSeconds(fromMs) };
    }
    // An empty range after the erased one would only add a join.
    if (!toTheEnd) {
        kept << services::KeptRange { inSeconds(toMs), -1 };
    }
    return services::KeptRangesCommand(input, kept, probe);
}

} // namespace vandrel::trim_editor
