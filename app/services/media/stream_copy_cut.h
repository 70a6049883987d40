#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vandrel::services {

class ProbeListing;

// Where a video can be cut by stream copy and still keep exactly the frames of the cut, as one
// ffprobe run of its packets and the first bytes of its keyframes tell. A copied piece ends right
// before a keyframe that splits decoding order from showing order cleanly (nothing decoded before
// it is shown after it, nothing decoded after it is shown before it), so that the packets copied
// are exactly the frames shown before it. It starts at such a keyframe only where decoding really
// starts afresh, an IDR picture: after any other keyframe, frames may still refer to pictures
// before it, and a join that puts such a piece behind another mixes the two up. Anything else (a
// cut between keyframes, packets an edit list hides, a codec an MP4 piece cannot carry, a keyframe
// whose bytes cannot be read with certainty) is left to the caller's re-encode. Times are seconds
// from the start of the file, as FFmpeg's "-ss" counts them; a frame at or after a cut point lies
// after it.
class StreamCopyCut {
public:
    // Arguments for ffprobe that list the streams, the file's start and the first video stream's
    // packets in decoding order with where they lie in the file, one compact
    // "section|key=value|..." line each on standard output.
    static QStringList probeArguments(const QString& input);
    // From that output and the probed file itself, whose keyframes it reads the NAL unit headers of;
    // an output that cannot be read copies nothing, a file that cannot be read starts no copy.
    static StreamCopyCut parse(const QByteArray& output, const QString& input);
    static StreamCopyCut of(const ProbeListing& listing, const QString& input);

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
        // Whether a copied piece may start here: decoding starts afresh at it.
        bool startsAfresh = false;
    };
    // Where a piece starts or ends: at a keyframe, past the last frame, or nowhere a copy can.
    struct Boundary {
        bool copyable = false;
        bool pastTheEnd = false;
        Keyframe keyframe;
    };
    Boundary boundaryAt(double seconds) const;

    // Shown times of every frame, sorted, and the keyframes a copy may end before; both in
    // microseconds.
    QList<qint64> m_frames;
    QList<Keyframe> m_keyframes;
};

} // namespace vandrel::services
