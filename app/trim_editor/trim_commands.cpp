#include "app/trim_editor/trim_commands.h"

#include <QFileInfo>

namespace vandrel::trim_editor {

namespace {

QString absolute(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

QString quoted(const QString& path)
{
    QString escaped = absolute(path);
    escaped.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// What every cut keeps is shown to the user and later published after one more encode, hence a
// near-transparent quality; head and tail use the same settings so that their join can copy.
// Frames keep their own times: a constant frame rate would repeat the first frame of a cut
// between two frames to fill the gap before it, and the encoder's 1/fps clock would move it by
// half a frame, so that a later cut measured against it landed a frame off.
QStringList encoding()
{
    return { "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-fps_mode", "passthrough", "-enc_time_base:v",
        "-1", "-c:a", "aac" };
}

} // namespace

double TrimCommands::inSeconds(qint64 milliseconds)
{
    return static_cast<double>(milliseconds) / 1000.0;
}

QString TrimCommands::seconds(qint64 milliseconds)
{
    return QString::number(inSeconds(milliseconds), 'f', 3);
}

QStringList TrimCommands::trim(
    qint64 fromMs, qint64 toMs, const QString& input, const QString& output, const services::StreamCopyCut& copyCut)
{
    if (auto copy = copyCut.arguments(input, inSeconds(fromMs), inSeconds(toMs))) {
        return *copy << absolute(output);
    }
    // The length limit is an output option: on the input FFmpeg counts it from the first frame,
    // which need not lie at the start, and kept a frame past the end.
    return QStringList { "-ss", seconds(fromMs), "-y", "-i", absolute(input), "-t", seconds(toMs - fromMs) }
    + encoding() + QStringList { absolute(output) };
}

QStringList TrimCommands::head(
    qint64 toMs, const QString& input, const QString& output, const services::StreamCopyCut& copyCut)
{
    if (auto copy = copyCut.arguments(input, 0, inSeconds(toMs))) {
        return *copy << absolute(output);
    }
    return QStringList { "-y", "-i", absolute(input), "-to", seconds(toMs) } + encoding()
        + QStringList { absolute(output) };
}

QStringList TrimCommands::tail(
    qint64 fromMs, const QString& input, const QString& output, const services::StreamCopyCut& copyCut)
{
    if (auto copy = copyCut.arguments(input, inSeconds(fromMs), -1)) {
        return *copy << absolute(output);
    }
    return QStringList { "-ss", seconds(fromMs), "-y", "-i", absolute(input) } + encoding()
        + QStringList { absolute(output) };
}

QStringList TrimCommands::concat(const QString& listFile, const QString& output)
{
    return { "-f", "concat", "-safe", "0", "-y", "-i", absolute(listFile), "-c", "copy", absolute(output) };
}

QByteArray TrimCommands::concatList(const QString& first, const QString& second)
{
    return (QStringLiteral("file ") + quoted(first) + QStringLiteral("\nfile ") + quoted(second)).toUtf8();
}

} // namespace vandrel::trim_editor
