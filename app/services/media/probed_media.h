#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace vandrel::services {

class ProbeListing;

// What a cut needs to know of a video beyond where it may copy (StreamCopyCut): when each frame is
// shown, whether there is sound, and the packets in the order FFmpeg reads them. Read from the
// same ffprobe output (StreamCopyCut::probeArguments). Times are microseconds from the start of
// the file, as FFmpeg's "-ss" counts them.
class ProbedMedia {
public:
    static ProbedMedia parse(const QByteArray& output);
    static ProbedMedia of(const ProbeListing& listing);
    // The key=value fields of one "section|key=value|..." line of ffprobe's compact output.
    static QHash<QByteArray, QByteArray> fieldsOf(const QByteArray& line);

    // Whether the output named a video stream with packets; nothing else is known otherwise.
    bool knowsFrames() const { return !m_frames.isEmpty(); }
    bool hasAudio() const { return m_hasAudio; }
    // The file's own start, which the concat demuxer's in and out points are measured from.
    qint64 fileStart() const { return m_fileStart; }
    // The video stream's time base as ffprobe writes it ("1/15360"); empty when unknown.
    const QString& videoTimeBase() const { return m_videoTimeBase; }

    // The first frame shown at or after `at`; none past the last frame.
    std::optional<qint64> frameAt(qint64 at) const;
    // Where the last frame stops being shown: its time plus the interval before it.
    qint64 videoEnd() const;

    // The out point, in microseconds from the file's start, at which the concat demuxer keeps the
    // video up to the keyframe shown at `headEnd` and no packet of it, when the piece that starts at
    // the keyframe shown at `tailStart` follows. None when either is not a frame, or when the file's
    // packets lie so that no out point keeps exactly that video.
    std::optional<qint64> joinOutpoint(qint64 headEnd, qint64 tailStart) const;
    // The out point, likewise, at which the concat demuxer reading from the file's start keeps the
    // sound that ends closest to `at`; none without sound.
    std::optional<qint64> soundOutpoint(qint64 at) const;

private:
    enum class Kind { video, audio, other };
    struct Packet {
        Kind kind = Kind::other;
        qint64 pts = 0;
        qint64 dts = 0;
        qint64 duration = 0;
    };

    QList<qint64> m_frames;
    // Every packet in reading order.
    QList<Packet> m_packets;
    bool m_hasAudio = false;
    qint64 m_fileStart = 0;
    QString m_videoTimeBase;
};

} // namespace vandrel::services
