#include "app/services/media/stream_copy_cut.h"

#include "app/services/media/probe_listing.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vandrel::services {

namespace {

// Codecs whose NAL unit headers tell where decoding starts afresh, and which an MP4 piece carries
// as they are.
bool copiesVideo(const QString& codec)
{
    return codec == QLatin1String("h264") || codec == QLatin1String("hevc");
}

// Audio an MP4 piece carries as it is; any other audio is encoded as the re-encoding cuts do.
bool copiesAudio(const QString& codec)
{
    return codec == QLatin1String("aac") || codec == QLatin1String("mp3");
}

// Microseconds as FFmpeg's seconds. FFmpeg rounds them to the stream's time base, so that a seek
// to a keyframe's time lands on that keyframe and keeps it.
QString seconds(qint64 microseconds)
{
    const auto sign = microseconds < 0 ? QStringLiteral("-") : QString();
    const auto magnitude = std::abs(microseconds);
    return sign + QStringLiteral("%1.%2").arg(magnitude / 1000000).arg(magnitude % 1000000, 6, 10, QLatin1Char('0'));
}

qint64 microseconds(double seconds)
{
    return std::llround(seconds * 1e6);
}

struct Packet {
    qint64 pts = 0;
    qint64 dts = 0;
    bool key = false;
    qint64 position = -1;
    qint64 size = 0;
};

// Whether the picture a keyframe packet holds is an IDR picture, read from the NAL unit headers
// where the probe says the packet lies. An MP4, MOV or FLV sample is a row of NAL units, each
// behind its length in four bytes; lengths that do not add up to the packet exactly mean the bytes
// are not what is assumed, and the answer is no. H.264 marks a non-IDR I-frame a keyframe too
// (open GOP), and HEVC a CRA picture: frames after either may refer to pictures before it, and
// even without such frames the picture order count runs on from whatever a join puts in front, so
// the decoder shows that piece's last frames out of order or drops frames.
bool isIdrPicture(QFile& file, const Packet& packet, bool hevc)
{
    if (packet.position < 0 || packet.size <= 0) {
        return false;
    }
    const qint64 headerSize = hevc ? 2 : 1;
    bool slices = false;
    qint64 offset = 0;
    while (offset + 4 + headerSize <= packet.size) {
        if (!file.seek(packet.position + offset)) {
            return false;
        }
        const auto bytes = file.read(4 + headerSize);
        if (bytes.size() != 4 + headerSize) {
            return false;
        }
        const auto length = qFromBigEndian<quint32>(bytes.constData());
        const auto header = static_cast<unsigned char>(bytes[4]);
        // The first header bit is always clear.
        if (length < headerSize || (header & 0x80) != 0) {
            return false;
        }
        const int type = hevc ? (header >> 1) & 0x3f : header & 0x1f;
        const bool slice = hevc ? type < 32 : type >= 1 && type <= 5;
        // Every slice of one picture has the same type; anything else is not one IDR picture.
        const bool idr = hevc ? type == 19 || type == 20 : type == 5;
        if (slice && !idr) {
            return false;
        }
        slices = slices || slice;
        offset += 4 + qint64(length);
    }
    return slices && offset == packet.size;
}

} // namespace

QStringList StreamCopyCut::probeArguments(const QString& input)
{
    return { "-v", "error", "-show_entries",
        "format=start_time,format_name:stream=index,codec_type,codec_name,time_base:packet=stream_index,pts,dts,flags,"
        "pos,size",
        "-of", "compact", QFileInfo(input).absoluteFilePath() };
}

StreamCopyCut StreamCopyCut::parse(const QByteArray& output, const QString& input)
{
    return of(ProbeListing::parse(output), input);
}

StreamCopyCut StreamCopyCut::of(const ProbeListing& listing, const QString& input)
{
    int video = -1;
    int audio = -1;
    QString videoCodec;
    QString audioCodec;
    double timeBase = 0;
    for (const auto& stream : listing.streams) {
        const int index = stream.index.toInt();
        const auto& type = stream.codecType;
        if (type == "video" && video < 0) {
            video = index;
            videoCodec = QString::fromLatin1(stream.codecName);
            const auto base = stream.timeBase.split('/');
            timeBase = base.size() == 2 && base[1].toDouble() > 0 ? base[0].toDouble() / base[1].toDouble() : 0;
        } else if (type == "audio" && audio < 0) {
            audio = index;
            audioCodec = QString::fromLatin1(stream.codecName);
        }
    }
    const double start = listing.startTime.toDouble();
    // FLV places a packet at its tag, which holds the NAL units after an 11-byte tag header and a
    // 5-byte AVC video header.
    const qint64 headers = listing.formatName == "flv" ? 16 : 0;
    if (video < 0 || timeBase <= 0 || !copiesVideo(videoCodec) || (audio >= 0 && !copiesAudio(audioCodec))) {
        return {};
    }

    const auto videoIndex = QByteArray::number(video);
    const auto toMicroseconds = [&](qint64 ticks) { return microseconds(double(ticks) * timeBase - start); };
    QList<Packet> packets;
    for (const auto& entry : listing.packets) {
        if (entry.streamIndex != videoIndex) {
            continue;
        }
        // A frame an edit list hides would come back in a copy; a packet without times cannot be
        // placed. Neither file is cut by copy.
        if (!entry.ptsKnown || !entry.dtsKnown || entry.discard) {
            return {};
        }
        packets << Packet { toMicroseconds(entry.pts), toMicroseconds(entry.dts), entry.key,
            entry.positionKnown ? entry.position + headers : -1, entry.size };
    }

    // Read without buffering: only a few bytes at each keyframe's NAL units are wanted.
    QFile file(input);
    const bool readable = file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    const bool hevc = videoCodec == QLatin1String("hevc");
    StreamCopyCut cut;
    // A keyframe splits the stream cleanly when every packet decoded before it is shown before it
    // and every packet from it on is shown from it on.
    QList<qint64> shownAfter(packets.size() + 1, std::numeric_limits<qint64>::max());
    for (qsizetype i = packets.size() - 1; i >= 0; --i) {
        shownAfter[i] = std::min(shownAfter[i + 1], packets[i].pts);
    }
    qint64 shownBefore = std::numeric_limits<qint64>::min();
    for (qsizetype i = 0; i < packets.size(); ++i) {
        const auto& packet = packets[i];
        if (packet.key && shownBefore < packet.pts && shownAfter[i] == packet.pts) {
            const auto previousDts = i > 0 ? packets[i - 1].dts : packet.dts - 1;
            cut.m_keyframes << Keyframe { packet.pts, previousDts + (packet.dts - previousDts + 1) / 2,
                readable && isIdrPicture(file, packet, hevc) };
        }
        shownBefore = std::max(shownBefore, packet.pts);
        cut.m_frames << packet.pts;
    }
    std::sort(cut.m_frames.begin(), cut.m_frames.end());
    std::sort(cut.m_keyframes.begin(), cut.m_keyframes.end(),
        [](const Keyframe& a, const Keyframe& b) { return a.pts < b.pts; });
    return cut;
}

StreamCopyCut::Boundary StreamCopyCut::boundaryAt(double seconds) const
{
    if (m_frames.isEmpty()) {
        return {};
    }
    // The first frame at or after the cut has to be a keyframe of its own.
    const auto at = microseconds(seconds);
    const auto frame = std::lower_bound(m_frames.begin(), m_frames.end(), at);
    if (frame == m_frames.end()) {
        return { true, true, {} };
    }
    const auto keyframe = std::lower_bound(m_keyframes.begin(), m_keyframes.end(), *frame,
        [](const Keyframe& keyframe, qint64 pts) { return keyframe.pts < pts; });
    if (keyframe == m_keyframes.end() || keyframe->pts != *frame) {
        return {};
    }
    return { true, false, *keyframe };
}

bool StreamCopyCut::copies(double from, double to) const
{
    const auto start = boundaryAt(std::max(from, 0.0));
    if (!start.copyable || start.pastTheEnd || !start.keyframe.startsAfresh) {
        // Starts between keyframes, at one decoding does not start afresh at, or past the last
        // frame where it would keep nothing.
        return false;
    }
    if (to < 0) {
        return true;
    }
    // The end needs no IDR picture: what a piece keeps comes before that keyframe in decoding
    // order and so refers only to pictures the piece keeps too.
    const auto end = boundaryAt(to);
    return end.copyable && (end.pastTheEnd || end.keyframe.pts > start.keyframe.pts);
}

std::optional<QStringList> StreamCopyCut::arguments(const QString& input, double from, double to) const
{
    if (!copies(from, to)) {
        return std::nullopt;
    }
    const auto path = QFileInfo(input).absoluteFilePath();
    const auto start = boundaryAt(std::max(from, 0.0)).keyframe;
    const auto end = to < 0 ? Boundary { true, true, {} } : boundaryAt(to);
    const QStringList seek = start.pts > m_frames.first() ? QStringList { "-ss", seconds(start.pts) } : QStringList();
    QStringList arguments { "-y" };
    if (!end.pastTheEnd) {
        // Video ends by decoding time right before the keyframe, audio where that keyframe is shown;
        // each needs its own input for its own end.
        arguments << seek << QStringList { "-to", seconds(end.keyframe.decodeLimit), "-i", path } << seek
                  << QStringList { "-to", seconds(end.keyframe.pts), "-i", path, "-map", "0:v:0", "-map", "1:a:0?" };
    } else {
        arguments << seek << QStringList { "-i", path, "-map", "0:v:0", "-map", "0:a:0?" };
    }
    return arguments << QStringList { "-c", "copy" };
}

} // namespace vandrel::services
