#pragma once

#include "app/services/media/stream_copy_cut.h"

#include <QString>
#include <QStringList>

namespace vandrel::trim_editor {

// The trim editor's FFmpeg argument lists. A cut is exact to the frame. A piece that starts at a
// keyframe and ends right before one (or at the end) is copied as it is, where `copyCut` allows.
// Any other piece is decoded from the keyframe before its start ("-ss" before "-i"), with what lies
// before the cut dropped, and what it keeps encoded: a copy would start at that keyframe and hide
// the frames before the cut behind the MP4's edit list, where the next copy of the file showed
// them again. Paths are made absolute, so that none can be read as an option or a protocol.
class TrimCommands {
public:
    // Keeps fromMs..toMs, in milliseconds of the input.
    static QStringList trim(qint64 fromMs, qint64 toMs, const QString& input, const QString& output,
        const services::StreamCopyCut& copyCut = services::StreamCopyCut());
    // The part before an erased range, up to `toMs`.
    static QStringList head(qint64 toMs, const QString& input, const QString& output,
        const services::StreamCopyCut& copyCut = services::StreamCopyCut());
    // The part after an erased range, from `fromMs`.
    static QStringList tail(qint64 fromMs, const QString& input, const QString& output,
        const services::StreamCopyCut& copyCut = services::StreamCopyCut());
    // Joins the files named in the list file; its parts both come out of the same encoder or are
    // both copied from the same input, so their streams are copied.
    static QStringList concat(const QString& listFile, const QString& output);

    // The concat demuxer's list of two files: each path in single quotes, a quote inside a path
    // written as '\'' so that no path can end the quoting early.
    static QByteArray concatList(const QString& first, const QString& second);

    // Milliseconds as FFmpeg's seconds: 2500 -> "2.500".
    static QString seconds(qint64 milliseconds);
    static double inSeconds(qint64 milliseconds);
};

} // namespace vandrel::trim_editor
