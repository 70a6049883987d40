// Where a cut may copy the streams, decided from ffprobe's packet list and the keyframes' NAL unit
// headers: streams the frame-exact edits never meet (open GOPs, frames an edit list hides, codecs an
// MP4 piece cannot carry), keyframes decoding does not start afresh at, and cut points a hair, one
// and two frames either side of a keyframe. The listings are written by hand over small files that
// hold NAL units where they say; the last cases read clips real encoders made.

#include "app/services/media/stream_copy_cut.h"
#include "tests/support/wait_bound.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace vandrel::services;
using namespace vandrel::test_support;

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

// NAL unit types: a plain slice (in both codecs), the IDR slices and the SEI units before them.
constexpr int kSlice = 1;
constexpr int kH264Idr = 5;
constexpr int kH264Sei = 6;
constexpr int kHevcIdr = 20;
constexpr int kHevcCra = 21;
constexpr int kHevcSei = 39;

// How the file holds a keyframe's NAL units: each behind its length, as MP4 does; or with a byte
// left over that the lengths do not account for.
enum class Framing { lengths, leftOver };

QByteArray nalUnit(int type, bool hevc)
{
    // HEVC's header has a second byte, temporal layer 0 plus one.
    QByteArray unit = hevc ? QByteArray(1, char(type << 1)) + '\x01' : QByteArray(1, char(0x60 | type));
    unit += "\x88\x84";
    QByteArray length(4, '\0');
    qToBigEndian<quint32>(unit.size(), length.data());
    return length + unit;
}

struct Stream {
    QList<Packet> packets;
    const char* videoCodec = "h264";
    const char* audioCodec = "aac";
    // The slice type and framing of every keyframe after the first, which is the stream's IDR
    // picture.
    int keyframeType = kH264Idr;
    Framing keyframeFraming = Framing::lengths;
    // FLV lists a packet where its tag starts, 16 bytes of headers before its NAL units.
    const char* format = "mov,mp4,m4a,3gp,3g2,mj2";
};

// The stream as ffprobe lists it, its packets' NAL units written to a file at `path` where the
// listing places them.
QByteArray probeOutput(const Stream& stream, const QString& path)
{
    const bool hevc = qstrcmp(stream.videoCodec, "hevc") == 0;
    const QByteArray tag(qstrcmp(stream.format, "flv") == 0 ? 16 : 0, '\xff');
    QByteArray file;
    QByteArray output;
    for (const auto& packet : stream.packets) {
        QByteArray bytes;
        if (packet.flags[0] != 'K') {
            bytes = nalUnit(kSlice, hevc);
        } else if (file.isEmpty()) {
            bytes = nalUnit(hevc ? kHevcSei : kH264Sei, hevc) + nalUnit(hevc ? kHevcIdr : kH264Idr, hevc);
        } else {
            bytes = nalUnit(hevc ? kHevcSei : kH264Sei, hevc) + nalUnit(stream.keyframeType, hevc);
            if (stream.keyframeFraming == Framing::leftOver) {
                bytes += '\0';
            }
        }
        output += "packet|stream_index=0|pts=" + QByteArray::number(packet.pts)
            + "|dts=" + QByteArray::number(packet.dts) + "|size=" + QByteArray::number(bytes.size())
            + "|pos=" + QByteArray::number(file.size()) + "|flags=" + packet.flags + "\n";
        file += tag + bytes;
        // Audio packets in between, some of them discarded priming, as AAC in MP4 has them.
        if (stream.audioCodec != nullptr) {
            output += "packet|stream_index=1|pts=-1024|dts=-1024|size=6|pos=0|flags=KD|side_data|\n";
        }
    }
    output += QByteArray("stream|index=0|codec_name=") + stream.videoCodec + "|codec_type=video|time_base=1/30\n";
    if (stream.audioCodec != nullptr) {
        output
            += QByteArray("stream|index=1|codec_name=") + stream.audioCodec + "|codec_type=audio|time_base=1/44100\n";
    }
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(file) == file.size());
    return output + "format|format_name=" + stream.format + "|start_time=0.000000\n";
}

StreamCopyCut cutOf(const Stream& stream)
{
    QTemporaryDir dir;
    const auto path = dir.filePath(QStringLiteral("in.mp4"));
    return StreamCopyCut::parse(probeOutput(stream, path), path);
}

double frames(double count)
{
    return count / 30;
}

struct CutCase {
    const char* name;
    Stream stream;
    double from; // in frames
    double to; // in frames; < 0: to the end
    bool copies;
};

const CutCase kCutCases[] = {
    { "from half a frame before a keyframe to the end", { kClosed }, 3.5, -1, true },
    { "from right on a keyframe", { kClosed }, 4, -1, true },
    { "from one frame before a keyframe", { kClosed }, 3, -1, false },
    { "from two frames before a keyframe", { kClosed }, 2, -1, false },
    { "from half a frame past a keyframe", { kClosed }, 4.5, -1, false },
    { "from one frame past a keyframe", { kClosed }, 5, -1, false },
    { "from two frames past a keyframe", { kClosed }, 6, -1, false },
    { "from the start to half a frame before a keyframe", { kClosed }, 0, 7.5, true },
    { "from the start to right on a keyframe", { kClosed }, 0, 8, true },
    { "from the start to one frame before a keyframe", { kClosed }, 0, 7, false },
    { "from the start to two frames before a keyframe", { kClosed }, 0, 6, false },
    { "from the start to half a frame past a keyframe", { kClosed }, 0, 8.5, false },
    { "from the start to one frame past a keyframe", { kClosed }, 0, 9, false },
    { "from the start to two frames past a keyframe", { kClosed }, 0, 10, false },
    { "from keyframe to keyframe", { kClosed }, 3.5, 7.5, true },
    { "from a keyframe to the same keyframe", { kClosed }, 3.5, 3.8, false },
    { "from a keyframe to past the last frame", { kClosed }, 8, 20, true },
    { "from past the last frame", { kClosed }, 12, -1, false },
    { "with frames hidden behind the edit list", { hidingFrames() }, 3.5, -1, false },
    { "HEVC without audio", { kClosed, "hevc", nullptr, kHevcIdr }, 3.5, -1, true },
    { "VP9", { kClosed, "vp9" }, 3.5, -1, false },
    { "audio MP4 pieces cannot carry", { kClosed, "h264", "pcm_s16le" }, 3.5, -1, false },
};

TEST(StreamCopyCut, CopiesOnlyPiecesBetweenCleanKeyframes)
{
    for (const auto& c : kCutCases) {
        SCOPED_TRACE(c.name);
        const auto cut = cutOf(c.stream);
        const double to = c.to < 0 ? -1 : frames(c.to);
        EXPECT_EQ(cut.copies(frames(c.from), to), c.copies);
        EXPECT_EQ(cut.arguments(QStringLiteral("/v/in.mp4"), frames(c.from), to).has_value(), c.copies);
    }
}

// A piece may end right before any keyframe that splits decoding order cleanly, but start only at
// one where decoding starts afresh: an IDR picture whose NAL units the file shows for certain.
struct KeyframeCase {
    const char* name;
    Stream stream;
    int keyframe; // in frames
    bool startsPiece;
    bool endsPiece;
};

const KeyframeCase kKeyframeCases[] = {
    { "H.264 IDR picture", { kClosed }, 4, true, true },
    { "H.264 I-frame that is not IDR, no frame shown before it after it", { kClosed, "h264", "aac", kSlice }, 4, false,
        true },
    { "H.264 I-frame of an open GOP", { kOpen, "h264", "aac", kSlice }, 6, false, false },
    { "HEVC IDR picture", { kClosed, "hevc", "aac", kHevcIdr }, 4, true, true },
    { "HEVC CRA picture without leading pictures", { kClosed, "hevc", "aac", kHevcCra }, 4, false, true },
    { "HEVC CRA picture with its leading pictures kept", { kOpen, "hevc", "aac", kHevcCra }, 6, false, false },
    { "NAL unit lengths that leave a byte of the packet over", { kClosed, "h264", "aac", kH264Idr, Framing::leftOver },
        4, false, true },
    { "H.264 IDR picture in FLV", { kClosed, "h264", "aac", kH264Idr, Framing::lengths, "flv" }, 4, true, true },
};

TEST(StreamCopyCut, StartsPiecesOnlyWhereDecodingStartsAfresh)
{
    for (const auto& c : kKeyframeCases) {
        SCOPED_TRACE(c.name);
        const auto cut = cutOf(c.stream);
        EXPECT_EQ(cut.copies(frames(c.keyframe), -1), c.startsPiece);
        EXPECT_EQ(cut.copies(0, frames(c.keyframe)), c.endsPiece);
    }
}

TEST(StreamCopyCut, UnreadableProbeOrFileCopiesNothing)
{
    QTemporaryDir dir;
    const auto path = dir.filePath(QStringLiteral("in.mp4"));
    const QList<std::pair<QByteArray, QString>> probes {
        { QByteArray(), path },
        { QByteArray("garbage\n"), path },
        { probeOutput({ {} }, path), path },
        { probeOutput({ kClosed }, path), dir.filePath(QStringLiteral("gone.mp4")) },
    };
    for (const auto& [output, input] : probes) {
        EXPECT_FALSE(StreamCopyCut::parse(output, input).copies(0, -1));
    }
}

// The seek lands on the keyframe itself; the video of a head ends by decoding time between the
// last packet it keeps and the keyframe, its audio where the keyframe is shown.
TEST(StreamCopyCut, CutsAtTheKeyframesTimes)
{
    const auto cut = cutOf({ kClosed });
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

QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    const bool finished = process.waitForFinished(kHangMs);
    EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// Three seconds from a real encoder with a keyframe every second, cut at the second one. Which of
// them splits decoding order cleanly is the encoders' own choice for these pictures.
struct ClipCase {
    const char* name;
    const char* file;
    const char* source;
    QStringList encoder;
    bool startsPiece;
    bool endsPiece;
};

const ClipCase kClipCases[] = {
    { "H.264, closed GOPs", "clip.mp4", "testsrc", { "-c:v", "libx264", "-x264-params", "bframes=3:b-pyramid=normal" },
        true, true },
    { "H.264 in FLV", "clip.flv", "testsrc", { "-c:v", "libx264", "-x264-params", "bframes=3:b-pyramid=normal" }, true,
        true },
    { "H.264, open GOPs", "clip.mp4", "testsrc",
        { "-c:v", "libx264", "-x264-params", "bframes=3:b-pyramid=normal:open-gop=1" }, false, true },
    { "HEVC, closed GOPs", "clip.mp4", "testsrc2", { "-c:v", "libx265", "-x265-params", "open-gop=0:log-level=error" },
        true, true },
    { "HEVC, a CRA picture without leading pictures", "clip.mp4", "testsrc2",
        { "-c:v", "libx265", "-x265-params", "log-level=error" }, false, true },
};

TEST(StreamCopyCutOnRealClips, StartsPiecesOnlyAtIdrPictures)
{
    QTemporaryDir dir;
    for (const auto& c : kClipCases) {
        SCOPED_TRACE(c.name);
        const auto path = dir.filePath(QString::fromLatin1(c.file));
        run(QStringLiteral("ffmpeg"),
            QStringList {
                "-v", "error", "-y", "-f", "lavfi", "-i", QStringLiteral("%1=s=160x120:r=30:d=3").arg(c.source) }
                + c.encoder + QStringList { "-g", "30", "-keyint_min", "30", "-sc_threshold", "0", path });
        const auto cut
            = StreamCopyCut::parse(run(QStringLiteral("ffprobe"), StreamCopyCut::probeArguments(path)), path);
        EXPECT_EQ(cut.copies(1, -1), c.startsPiece);
        EXPECT_EQ(cut.copies(0, 1), c.endsPiece);
    }
}

} // namespace
