#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vandrel::services {

// Where a video can be cut by stream copy and still keep exactly the frames of the cut, as one
// ffprobe run of its packets tells. A copied piece has to start at a keyframe that nothing after it
// in decoding order shows before (no open GOP), and has to end right before one such keyframe, so
// that the packets copied are exactly the frames shown between the two cut points. Anything else
// (a cut between keyframes, packets an edit list hides, a codec an MP4 piece cannot carry) is left
// to the caller's re-encode. Times are seconds from the start of the file, as FFmpeg's "-ss"
// counts them; a frame at or after a cut point lies after it.
class StreamCopyCut {
public:
    // Arguments for ffprobe that list the streams, the file's start and the first video stream's
    // packets in decoding order, one compact "section|key=value|..." line each on standard output.
    static QStringList probeArguments(const QString& input);
    // From that output; one that cannot be read copies nothing.
    static StreamCopyCut parse(const QByteArray& output);

    // Whether a copy keeps exactly the frames from `from` up to `to` (to < 0: to the end).
    bool copies(double from, double to) const;
    // FFmpeg's arguments, without the output path, that copy exactly those frames; none where
    // copies() is false.
    std::optional<QStringList> arguments(const QString& input, double from, double to) const;

private:
    // A keyframe a copied piece may start at or end before, in microseconds from the file's start.
    struct Keyframe {
        qint64 pts = 0;
        // A decoding time between the packet before the keyframe and the keyframe itself: FFmpeg
        // ends a copied stream by decoding time, which with B-frames runs behind the shown time.
        qint64 decodeLimit = 0;
    };
    // Where a piece starts or ends: at a keyframe, past the last frame, or nowhere a copy can.
    struct Boundary {
        bool copyable = false;
        bool pastTheEnd = false;
        Keyframe keyframe;
    };
    Boundary boundaryAt(double seconds) const;

    // Shown times of every frame, sorted, and the keyframes a copy may cut at; both in microseconds.
    QList<qint64> m_frames;
    QList<Keyframe> m_keyframes;
};

} // namespace vandrel::services
