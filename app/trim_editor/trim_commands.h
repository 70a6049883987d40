#pragma once

#include "app/services/media/kept_ranges_command.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace vandrel::trim_editor {

// The trim editor's FFmpeg runs, each one run exact to the frame (services::KeptRangesCommand),
// from ffprobe's output for services::StreamCopyCut::probeArguments(input). Times are
// milliseconds of the input.
class TrimCommands {
public:
    // What each edit keeps; the notifier prepares its command off the event loop
    // (services::KeptRangesCommand::prepare).
    static QList<services::KeptRange> trimRanges(qint64 fromMs, qint64 toMs);
    static QList<services::KeptRange> eraseRanges(qint64 fromMs, qint64 toMs, bool toTheEnd);

    // Keeps fromMs..toMs.
    static services::KeptRangesCommand trim(qint64 fromMs, qint64 toMs, const QString& input, const QByteArray& probe);
    // Keeps what lies before fromMs and from toMs on; nothing after the range when it reaches the
    // end of the video.
    static services::KeptRangesCommand erase(
        qint64 fromMs, qint64 toMs, bool toTheEnd, const QString& input, const QByteArray& probe);

    static double inSeconds(qint64 milliseconds);
};

} // namespace vandrel::trim_editor
