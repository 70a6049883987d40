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
    const auto tail = videoPacket(tailStart);
    if (keyframe == m_packets.end() || tail == m_packets.end()) {
        return std::nullopt;
    }
    const auto before = std::find_if(std::make_reverse_iterator(keyframe), m_packets.rend(),
        [](const Packet& packet) { return packet.kind == Kind::video; });
    if (before == m_packets.rend()) {
        return std::nullopt;
    }
    // The demuxer ends the piece at the first packet of any stream whose decoding time reaches the
    // out point, so any point after the packet before the keyframe up to the keyframe itself keeps
    // exactly the video; where in between decides how much sound comes along.
    const qint64 after = before->dts;
    const qint64 limit = keyframe->dts;
    if (!m_hasAudio) {
        return after + (limit - after + 1) / 2;
    }
    // The tail's sound starts with the packet the demuxer's seek lands on, the one playing at the
    // keyframe's decoding time, and is shown from where that packet starts.
    qint64 tailLead = 0;
    for (const auto& packet : m_packets) {
        if (packet.kind == Kind::audio && packet.pts <= tail->dts) {
            tailLead = tailStart - packet.pts;
        }
    }
    // A player plays the sound of both pieces back to back: the head's sound has to end where the
    // tail's would be shown.
    const auto mismatch = [&](qint64 outpoint) {
        qint64 soundEnd = std::numeric_limits<qint64>::min();
        for (const auto& packet : m_packets) {
            if (packet.dts >= outpoint) {
                break;
            }
            if (packet.kind == Kind::audio) {
                soundEnd = std::max(soundEnd, packet.pts + packet.duration);
            }
        }
        return std::abs(soundEnd - headEnd + tailLead);
    };
    qint64 best = after + 1;
    qint64 bestMismatch = mismatch(best);
    for (const auto& packet : m_packets) {
        const auto outpoint = packet.dts + 1;
        if (packet.dts > after && outpoint < limit) {
            if (const auto candidate = mismatch(outpoint); candidate < bestMismatch) {
                best = outpoint;
                bestMismatch = candidate;
            }
        }
    }
    return best;
}

} // namespace vandrel::services
