#pragma once

// The fastest bare way to delete a range between two keyframes: FFmpeg's concat demuxer reads the
// clip up to the first and again from the second, copying the streams.

#include <QFile>
#include <QString>
#include <QStringList>

#include <optional>

namespace vandrel::bench {

// The arguments, after writing their list file beside the output; none when it cannot be written.
inline std::optional<QStringList> bareCopyWithout(
    const QString& clip, const QString& fromSeconds, const QString& toSeconds, const QString& output)
{
    const auto list = output + ".txt";
    QFile file(list);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(QStringLiteral("file '%1'\noutpoint %2\nfile '%1'\ninpoint %3\n")
                          .arg(clip, fromSeconds, toSeconds)
                          .toUtf8())
            < 0) {
        return std::nullopt;
    }
    return QStringList { "-y", "-f", "concat", "-safe", "0", "-i", list, "-c", "copy", output };
}

} // namespace vandrel::bench
