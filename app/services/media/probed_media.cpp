#include "app/services/media/probed_media.h"

#include "app/services/media/probe_listing.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vandrel::services {

namespace {

double timeBaseOf(const QByteArray& text)
{
    const auto parts = text.split('/');
    return parts.size() == 2 && parts[1].toDouble() > 0 ? parts[0].toDouble() / parts[1].toDouble() : 0;
}

} // namespace

QHash<QByteArray, QByteArray> ProbedMedia::fieldsOf(const QByteArray& line)
{
    QHash<QByteArray, QByteArray> fields;
    for (const auto& part : line.split('|')) {
        const auto equals = part.indexOf('=');
        if (equals > 0) {
            fields.insert(part.left(equals), part.mid(equals + 1));
        }
    }
    return fields;
}

ProbedMedia ProbedMedia::parse(const QByteArray& output)
{
    return of(ProbeListing::parse(output));
}

ProbedMedia ProbedMedia::of(const ProbeListing& listing)
{
    struct Stream {
        Kind kind = Kind::other;
        double timeBase = 0;
    };
    QHash<QByteArray, Stream> streams;
    bool video = false;
    ProbedMedia media;
    for (const auto& entry : listing.streams) {
        const auto& type = entry.codecType;
        Stream stream { Kind::other, timeBaseOf(entry.timeBase) };
        if (type == "video" && !video) {
            video = true;
            stream.kind = Kind::video;
            if (stream.timeBase > 0) {
                media.m_videoTimeBase = QString::fromLatin1(entry.timeBase);
            }
        } else if (type == "audio" && !media.m_hasAudio) {
            media.m_hasAudio = true;
            stream.kind = Kind::audio;
        }
        streams.insert(entry.index, stream);
    }
    const double start = listing.startTime.toDouble();
    media.m_fileStart = std::llround(start * 1e6);

    QList<qsizetype> audio;
    media.m_packets.reserve(listing.packets.size());
    for (const auto& entry : listing.packets) {
        const auto stream = streams.value(entry.streamIndex);
        if (stream.timeBase <= 0 || (!entry.ptsKnown && !entry.dtsKnown)) {
            continue;
        }
        const auto time
            = [&](qint64 ticks) { return std::llround(double(ticks) * stream.timeBase * 1e6 - start * 1e6); };
        Packet packet { stream.kind, time(entry.ptsKnown ? entry.pts : entry.dts),
            time(entry.dtsKnown ? entry.dts : entry.pts) };
        // A frame an edit list hides is never shown.
        if (packet.kind == Kind::video && !entry.discard) {
            media.m_frames << packet.pts;
        }
        if (packet.kind == Kind::audio) {
            audio << media.m_packets.size();
        }
        media.m_packets << packet;
    }
    std::sort(media.m_frames.begin(), media.m_frames.end());
    // Sound packets follow each other without gaps; the last lasts as long as the one before.
    for (qsizetype i = 0; i < audio.size(); ++i) {
        auto& packet = media.m_packets[audio[i]];
        if (i + 1 < audio.size()) {
            packet.duration = media.m_packets[audio[i + 1]].pts - packet.pts;
        } else if (i > 0) {
            packet.duration = media.m_packets[audio[i - 1]].duration;
        }
    }
    return media;
}

std::optional<qint64> ProbedMedia::frameAt(qint64 at) const
{
    const auto frame = std::lower_bound(m_frames.begin(), m_frames.end(), at);
    if (frame == m_frames.end()) {
        return std::nullopt;
    }
    return *frame;
}

qint64 ProbedMedia::videoEnd() const
{
    if (m_frames.isEmpty()) {
        return 0;
    }
    const auto interval = m_frames.size() > 1 ? m_frames.last() - m_frames[m_frames.size() - 2] : 0;
    return m_frames.last() + interval;
}

std::optional<qint64> ProbedMedia::joinOutpoint(qint64 headEnd, qint64 tailStart) const
{
    const auto videoPacket = [&](qint64 pts) {
        return std::find_if(m_packets.begin(), m_packets.end(),
            [&](const Packet& packet) { return packet.kind == Kind::video && packet.pts == pts; });
    };
    const auto keyframe = videoPacket(headEnd);
    if (keyframe == m_packets.end() || videoPacket(tailStart) == m_packets.end()) {
        return std::nullopt;
    }
    const auto before = std::find_if(std::make_reverse_iterator(keyframe), m_packets.rend(),
        [](const Packet& packet) { return packet.kind == Kind::video; });
    if (before == m_packets.rend()) {
        return std::nullopt;
    }
    // The demuxer ends the piece at the first packet of any stream, in reading order, whose decoding
    // time reaches the out point: every packet up to the last one of the video before the keyframe
    // has to lie before it, and the keyframe not. The sound comes from a reading of its own.
    qint64 after = std::numeric_limits<qint64>::min();
    for (auto packet = m_packets.begin(); packet != before.base(); ++packet) {
        after = std::max(after, packet->dts);
    }
    const qint64 limit = keyframe->dts;
    if (after >= limit) {
        return std::nullopt;
    }
    // Halfway, so that rounding to the microsecond moves neither packet across it.
    return after + (limit - after + 1) / 2;
}

std::optional<qint64> ProbedMedia::soundOutpoint(qint64 at) const
{
    constexpr auto none = std::numeric_limits<qint64>::min();
    // Ending the piece right before a packet keeps every packet read before it, when all of them
    // decode before it.
    qint64 readUntil = none;
    qint64 soundEnd = none;
    std::optional<qint64> best;
    qint64 bestMismatch = std::numeric_limits<qint64>::max();
    for (const auto& packet : m_packets) {
        if (soundEnd != none && packet.dts > readUntil) {
            if (soundEnd > at && soundEnd - at >= bestMismatch) {
                // The sound only grows from here.
                break;
            }
            if (const auto mismatch = std::abs(soundEnd - at); mismatch < bestMismatch) {
                best = readUntil + (packet.dts - readUntil + 1) / 2;
                bestMismatch = mismatch;
            }
        }
        readUntil = std::max(readUntil, packet.dts);
        if (packet.kind == Kind::audio) {
            soundEnd = std::max(soundEnd, packet.pts + packet.duration);
        }
    }
    return best;
}

} // namespace vandrel::services
