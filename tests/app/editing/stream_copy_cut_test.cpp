// Where a cut may copy the streams, decided from ffprobe's packet list: streams the frame-exact
// edits never meet (open GOPs, frames an edit list hides, codecs an MP4 piece cannot carry) and
// cut points a hair, one and two frames either side of a keyframe.

#include "app/services/media/stream_copy_cut.h"

#include <gtest/gtest.h>

using namespace vandrel::services;

namespace {

// One video packet in decoding order, its times in frames (the time base is 1/30 s).
struct Packet {
    int pts;
    int dts;
    const char* flags;
};

// Keyframes at 0, 4 and 8, two B-frames after each P-frame, every GOP closed.
const QList<Packet> kClosed {
    { 0, -2, "K_" },
    { 3, -1, "__" },
    { 1, 0, "__" },
    { 2, 1, "__" },
    { 4, 2, "K_" },
    { 7, 3, "__" },
    { 5, 4, "__" },
    { 6, 5, "__" },
    { 8, 6, "K_" },
    { 11, 7, "__" },
    { 9, 8, "__" },
    { 10, 9, "__" },
};

// The keyframe at 6 is followed by two B-frames shown before it, which refer to the GOP before.
const QList<Packet> kOpen {
    { 0, -2, "K_" },
    { 3, -1, "__" },
    { 1, 0, "__" },
    { 2, 1, "__" },
    { 6, 2, "K_" },
    { 4, 3, "__" },
    { 5, 4, "__" },
    { 9, 5, "__" },
    { 7, 6, "__" },
    { 8, 7, "__" },
};

// A copy of the closed stream cut between keyframes: its first frames hide behind the edit list.
QList<Packet> hidingFrames()
{
    auto packets = kClosed;
    packets[0].flags = "KD";
    packets[1].flags = "_D";
    return packets;
}

QByteArray probeOutput(const QList<Packet>& packets, const char* videoCodec, const char* audioCodec)
{
    QByteArray output;
    for (const auto& packet : packets) {
        output += QByteArray("packet|stream_index=0|pts=") + QByteArray::number(packet.pts)
            + "|dts=" + QByteArray::number(packet.dts) + "|flags=" + packet.flags + "\n";
        // Audio packets in between, some of them discarded priming, as AAC in MP4 has them.
        if (audioCodec != nullptr) {
            output += "packet|stream_index=1|pts=-1024|dts=-1024|flags=KD|side_data|\n";
        }
    }
    output += QByteArray("stream|index=0|codec_name=") + videoCodec + "|codec_type=video|time_base=1/30\n";
    if (audioCodec != nullptr) {
        output += QByteArray("stream|index=1|codec_name=") + audioCodec + "|codec_type=audio|time_base=1/44100\n";
    }
    return output + "format|start_time=0.000000\n";
}

double frames(double count)
{
    return count / 30;
}

struct Case {
    const char* name;
    QList<Packet> packets;
    const char* videoCodec;
    const char* audioCodec;
    double from; // in frames
    double to; // in frames; < 0: to the end
    bool copies;
};

const Case kCases[] = {
    { "from half a frame before a keyframe to the end", kClosed, "h264", "aac", 3.5, -1, true },
    { "from right on a keyframe", kClosed, "h264", "aac", 4, -1, true },
    { "from one frame before a keyframe", kClosed, "h264", "aac", 3, -1, false },
    { "from two frames before a keyframe", kClosed, "h264", "aac", 2, -1, false },
    { "from half a frame past a keyframe", kClosed, "h264", "aac", 4.5, -1, false },
    { "from one frame past a keyframe", kClosed, "h264", "aac", 5, -1, false },
    { "from two frames past a keyframe", kClosed, "h264", "aac", 6, -1, false },
    { "from the start to half a frame before a keyframe", kClosed, "h264", "aac", 0, 7.5, true },
    { "from the start to right on a keyframe", kClosed, "h264", "aac", 0, 8, true },
    { "from the start to one frame before a keyframe", kClosed, "h264", "aac", 0, 7, false },
    { "from the start to two frames before a keyframe", kClosed, "h264", "aac", 0, 6, false },
    { "from the start to half a frame past a keyframe", kClosed, "h264", "aac", 0, 8.5, false },
    { "from the start to one frame past a keyframe", kClosed, "h264", "aac", 0, 9, false },
    { "from the start to two frames past a keyframe", kClosed, "h264", "aac", 0, 10, false },
    { "from keyframe to keyframe", kClosed, "h264", "aac", 3.5, 7.5, true },
    { "from a keyframe to the same keyframe", kClosed, "h264", "aac", 3.5, 3.8, false },
    { "from a keyframe to past the last frame", kClosed, "h264", "aac", 8, 20, true },
    { "from past the last frame", kClosed, "h264", "aac", 12, -1, false },
    { "at a keyframe of an open GOP", kOpen, "h264", "aac", 6, -1, false },
    { "up to a keyframe of an open GOP", kOpen, "h264", "aac", 0, 6, false },
    { "with frames hidden behind the edit list", hidingFrames(), "h264", "aac", 3.5, -1, false },
    { "HEVC without audio", kClosed, "hevc", nullptr, 3.5, -1, true },
    { "VP9", kClosed, "vp9", "aac", 3.5, -1, false },
    { "audio MP4 pieces cannot carry", kClosed, "h264", "pcm_s16le", 3.5, -1, false },
};

TEST(StreamCopyCut, CopiesOnlyPiecesBetweenCleanKeyframes)
{
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto cut = StreamCopyCut::parse(probeOutput(c.packets, c.videoCodec, c.audioCodec));
        const double to = c.to < 0 ? -1 : frames(c.to);
        EXPECT_EQ(cut.copies(frames(c.from), to), c.copies);
        EXPECT_EQ(cut.arguments(QStringLiteral("/v/in.mp4"), frames(c.from), to).has_value(), c.copies);
    }
}

TEST(StreamCopyCut, UnreadableProbeCopiesNothing)
{
    for (const auto& output : { QByteArray(), QByteArray("garbage\n"), probeOutput({}, "h264", "aac") }) {
        EXPECT_FALSE(StreamCopyCut::parse(output).copies(0, -1));
    }
}

// The seek lands on the keyframe itself; the video of a head ends by decoding time between the
// last packet it keeps and the keyframe, its audio where the keyframe is shown.
TEST(StreamCopyCut, CutsAtTheKeyframesTimes)
{
    const auto cut = StreamCopyCut::parse(probeOutput(kClosed, "h264", "aac"));
    const auto command = [&](double from, double to) {
        return cut.arguments(QStringLiteral("/v/in.mp4"), from, to).value_or(QStringList()).join(' ').toStdString();
    };
    EXPECT_EQ(command(frames(3.5), -1), "-y -ss 0.133333 -i /v/in.mp4 -map 0:v:0 -map 0:a:0? -c copy");
    EXPECT_EQ(command(0, frames(7.5)),
        "-y -to 0.183334 -i /v/in.mp4 -to 0.266667 -i /v/in.mp4 -map 0:v:0 -map 1:a:0? -c copy");
    EXPECT_EQ(command(frames(3.5), frames(7.5)),
        "-y -ss 0.133333 -to 0.183334 -i /v/in.mp4 -ss 0.133333 -to 0.266667 -i /v/in.mp4 -map 0:v:0 -map 1:a:0? "
        "-c copy");
}

} // namespace
