#pragma once

#include <QByteArray>
#include <QList>

namespace vandrel::services {

// ffprobe's compact output for StreamCopyCut::probeArguments, read once into the fields the cuts
// use. A long recording lists a few hundred thousand packets; reading them is the costly part of
// preparing a cut, so every reader of the listing shares this one.
class ProbeListing {
public:
    struct Stream {
        QByteArray index;
        QByteArray codecType;
        QByteArray codecName;
        QByteArray timeBase;
    };
    struct Packet {
        QByteArray streamIndex;
        qint64 pts = 0;
        qint64 dts = 0;
        qint64 position = 0;
        qint64 size = 0;
        bool ptsKnown = false;
        bool dtsKnown = false;
        bool positionKnown = false;
        // ffprobe's flags: K a keyframe, D a packet the demuxer discards (hidden by an edit list).
        bool key = false;
        bool discard = false;
    };

    static ProbeListing parse(const QByteArray& output);

    // The streams and packets in the order ffprobe lists them.
    QList<Stream> streams;
    QList<Packet> packets;
    // The format's fields; empty when it listed none.
    QByteArray startTime;
    QByteArray formatName;
};

} // namespace vandrel::services
