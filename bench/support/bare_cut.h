#pragma once

// The fastest bare way to keep parts of a clip, the yardstick of the editors' cuts: one FFmpeg run.
// Cut between frames, where an edit must encode, it seeks each part in its input, so that only the
// kept parts are decoded, joins them with the concat filter (pictures and sound alike) and encodes
// with the editors' settings. Cut at keyframes, it copies the parts with the concat demuxer. That
// demuxer ends a part at a decoding time, and a keyframe is decoded before the B-frames shown just
// after it, so a part cut at the keyframe's display time would keep it and those B-frames; it ends
// just below the keyframe's decoding time instead.

#include "bench/support/run_bare.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vandrel::bench {

// A kept part, in seconds: to none runs to the end.
struct KeptPart {
    double from = 0;
    std::optional<double> to;
};

// When a keyframe is shown and when it is decoded, in seconds.
struct Keyframe {
    double shown = 0;
    double decoded = 0;
};

// The keyframes of the clip's video, in order; empty when ffprobe cannot read it.
inline QList<Keyframe> keyframesOf(const QString& ffprobe, const QString& clip)
{
    const auto output = outputOf(ffprobe,
        { "-v", "error", "-select_streams", "v:0", "-show_entries", "packet=pts_time,dts_time,flags", "-of", "csv=p=0",
            clip });
    QList<Keyframe> keyframes;
    for (const auto& line : QString::fromUtf8(output.value_or(QByteArray())).split('\n', Qt::SkipEmptyParts)) {
        const auto fields = line.split(',');
        if (fields.size() >= 3 && fields[2].startsWith('K')) {
            keyframes << Keyframe { fields[0].toDouble(), fields[1].toDouble() };
        }
    }
    return keyframes;
}

inline QStringList bareEncodeOf(const QString& clip, const QList<KeptPart>& parts, const QString& output)
{
    QStringList arguments { "-y" };
    QString inputs;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        arguments << QStringList { "-ss", QString::number(parts[i].from, 'f', 3) };
        if (parts[i].to) {
            arguments << QStringList { "-to", QString::number(*parts[i].to, 'f', 3) };
        }
        arguments << QStringList { "-i", clip };
        inputs += QStringLiteral("[%1:v][%1:a]").arg(i);
    }
    if (parts.size() > 1) {
        arguments << QStringList { "-filter_complex",
            inputs + QStringLiteral("concat=n=%1:v=1:a=1[v][a]").arg(parts.size()), "-map", "[v]", "-map", "[a]" };
    }
    return arguments
        + QStringList { "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-fps_mode", "passthrough",
              "-enc_time_base:v", "-1", "-c:a", "aac", output };
}

// Each part runs from the first keyframe at or after its start (the clip's start for 0) to the
// frame before the first keyframe at or after its end. The arguments, after writing their list file
// beside the output; none when a part has no such keyframe or the list cannot be written.
inline std::optional<QStringList> bareCopyOf(
    const QString& clip, const QList<KeptPart>& parts, const QList<Keyframe>& keyframes, const QString& output)
{
    const auto keyframeFrom = [&keyframes](double seconds) -> std::optional<Keyframe> {
        for (const auto& keyframe : keyframes) {
            if (keyframe.shown >= seconds) {
                return keyframe;
            }
        }
        return std::nullopt;
    };
    QString text;
    for (const auto& part : parts) {
        text += QStringLiteral("file '%1'\n").arg(clip);
        if (part.from > 0) {
            const auto in = keyframeFrom(part.from);
            if (!in) {
                return std::nullopt;
            }
            text += QStringLiteral("inpoint %1\n").arg(in->shown, 0, 'f', 6);
        }
        if (part.to) {
            const auto out = keyframeFrom(*part.to);
            if (!out) {
                return std::nullopt;
            }
            // Decoding times lie a frame apart; a millisecond below stays above the frame before.
            text += QStringLiteral("outpoint %1\n").arg(out->decoded - 0.001, 0, 'f', 6);
        }
    }
    const auto list = output + ".txt";
    QFile file(list);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
        return std::nullopt;
    }
    return QStringList { "-y", "-f", "concat", "-safe", "0", "-i", list, "-c", "copy", output };
}

} // namespace vandrel::bench
