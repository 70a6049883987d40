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

} // namespace

QStringList TrimCommands::trim(const QString& from, const QString& to, const QString& input, const QString& output)
{
    return { "-ss", from, "-to", to, "-y", "-i", absolute(input), "-c", "copy", absolute(output) };
}

QStringList TrimCommands::head(qint64 toSeconds, const QString& input, const QString& output)
{
    return { "-ss", "0.0", "-to", QString::number(toSeconds), "-y", "-i", absolute(input), "-c", "copy",
        absolute(output) };
}

QStringList TrimCommands::tail(qint64 fromSeconds, const QString& input, const QString& output)
{
    return { "-ss", QString::number(fromSeconds), "-y", "-i", absolute(input), "-c", "copy", absolute(output) };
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
