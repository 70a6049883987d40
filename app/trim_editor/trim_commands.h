#pragma once

#include <QString>
#include <QStringList>

namespace vandrel::trim_editor {

// The trim editor's FFmpeg argument lists. Streams are copied, never re-encoded, and "-ss" stands
// before "-i" so that FFmpeg seeks in the input instead of decoding up to the cut. Paths are made
// absolute, so that none can be read as an option or a protocol.
class TrimCommands {
public:
    // Keeps from..to; both are "MM:SS" or "HH:MM:SS" texts.
    static QStringList trim(const QString& from, const QString& to, const QString& input, const QString& output);
    // The part before an erased range, up to whole second `to`.
    static QStringList head(qint64 toSeconds, const QString& input, const QString& output);
    // The part after an erased range, from whole second `from`.
    static QStringList tail(qint64 fromSeconds, const QString& input, const QString& output);
    // Joins the files named in the list file.
    static QStringList concat(const QString& listFile, const QString& output);

    // The concat demuxer's list of two files: each path in single quotes, a quote inside a path
    // written as '\'' so that no path can end the quoting early.
    static QByteArray concatList(const QString& first, const QString& second);
};

} // namespace vandrel::trim_editor
