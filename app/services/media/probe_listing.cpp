/*
 * Reads ffprobe's compact output line by line into a ProbeListing: packet lines become Packet
 * records, stream lines Stream records, and the format line fills the start time and format name,
 * while any other line is ignored. forEachField splits a line at its bars and hands each key=value
 * part to a lambda for that section. integerOf turns numeric fields into numbers and sets the
 * matching known flag.
 */
#include "app/services/media/probe_listing.h"

#include <QByteArrayView>

#include <charconv>

namespace vandrel::services {

namespace {

// A whole decimal number, as QByteArray::toLongLong reads ffprobe's fields; "N/A" is none.
qint64 integerOf(QByteArrayView text, bool& ok)
{
    qint64 value = 0;
    const auto* begin = text.data();
    const auto* end = begin + text.size();
    const auto result = std::from_chars(begin, end, value);
    // A value counts only when the text is non-empty and every byte was consumed, so "N/A" or
    // "12x" gives 0 with ok false; from_chars also fails on overflow.
    ok = !text.isEmpty() && result.ec == std::errc() && result.ptr == end;
    return ok ? value : 0;
}

// Calls `field(key, value)` for each key=value part of one "section|key=value|..." line; parts
// without a key are skipped.
template <typename Field> void forEachField(QByteArrayView line, Field&& field)
{
    while (!line.isEmpty()) {
        const auto bar = line.indexOf('|');
        const auto part = bar < 0 ? line : line.first(bar);
        // The last part leaves an empty view behind, which ends the loop; the section name before
        // the first bar has no '=' and is skipped.
        line = bar < 0 ? QByteArrayView() : line.sliced(bar + 1);
        const auto equals = part.indexOf('=');
        // A part starting with '=' has no key and is dropped; "pts=" still passes, with an empty
        // value that integerOf marks unknown.
        if (equals > 0) {
            field(part.first(equals), part.sliced(equals + 1));
        }
    }
}

ProbeListing::Packet packetOf(QByteArrayView line)
{
    ProbeListing::Packet packet;
    forEachField(line, [&](QByteArrayView key, QByteArrayView value) {
        if (key == "stream_index") {
            packet.streamIndex = value.toByteArray();
        } else if (key == "pts") {
            packet.pts = integerOf(value, packet.ptsKnown);
        } else if (key == "dts") {
            packet.dts = integerOf(value, packet.dtsKnown);
        } else if (key == "pos") {
            packet.position = integerOf(value, packet.positionKnown);
        } else if (key == "size") {
            bool ignored = false;
            // Size has no known flag, so an unreadable size simply stays 0.
            packet.size = integerOf(value, ignored);
        } else if (key == "flags") {
            // "K_D", for instance, sets both key and discard.
            packet.key = value.startsWith('K');
            packet.discard = value.contains('D');
        }
    });
    return packet;
}

ProbeListing::Stream streamOf(QByteArrayView line)
{
    ProbeListing::Stream stream;
    forEachField(line, [&](QByteArrayView key, QByteArrayView value) {
        if (key == "index") {
            stream.index = value.toByteArray();
        } else if (key == "codec_type") {
            stream.codecType = value.toByteArray();
        } else if (key == "codec_name") {
            stream.codecName = value.toByteArray();
        } else if (key == "time_base") {
            stream.timeBase = value.toByteArray();
        }
    });
    return stream;
}

} // namespace

ProbeListing ProbeListing::parse(const QByteArray& output)
{
    ProbeListing listing;
    // Nearly every line is a packet of about 70 bytes.
    listing.packets.reserve(output.size() / 64);
    QByteArrayView rest(output);
    while (!rest.isEmpty()) {
        const auto end = rest.indexOf('\n');
        // A last line without a trailing newline is still read.
        const auto line = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (line.startsWith("packet|")) {
            listing.packets << packetOf(line);
        } else if (line.startsWith("stream|")) {
            listing.streams << streamOf(line);
        } else if (line.startsWith("format|")) {
            forEachField(line, [&](QByteArrayView key, QByteArrayView value) {
                if (key == "start_time") {
                    listing.startTime = value.toByteArray();
                } else if (key == "format_name") {
                    listing.formatName = value.toByteArray();
                }
            });
        }
    }
    // Gives back what the size estimate reserved beyond the packets actually read.
    listing.packets.squeeze();
    return listing;
}

} // namespace vandrel::services
