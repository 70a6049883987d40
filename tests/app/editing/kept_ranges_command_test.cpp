// The one FFmpeg run of an edit, from ffprobe's packet lists written by hand over a small file that
// holds the keyframes' NAL units where the lists say: which way it takes, what it reads, and where
// it moves the cut points so that the joins leave no gap and the sound stays with the picture.

#include "app/services/media/kept_ranges_command.h"
#include "tests/support/qt_printers.h"

#include "tests/support/await_task.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace vandrel::services;

namespace {

constexpr double kFrame = 1.0 / 30;

// One packet, its times in the stream's time base.
struct Packet {
    int stream;
    qint64 pts;
    qint64 dts;
    const char* flags;
};

// 30 fps video in 1/30 with two B-frames after each P-frame (the decoding time runs two frames
// behind) and a clean keyframe every four frames, frames 0 to 11 unless asked for more.
QList<Packet> video(int gops = 3)
{
    QList<Packet> packets;
    for (int gop = 0; gop < gops; ++gop) {
        const int k = gop * 4;
        packets << Packet { 0, k, k - 2, "K_" } << Packet { 0, k + 3, k - 1, "__" } << Packet { 0, k + 1, k, "__" }
                << Packet { 0, k + 2, k + 1, "__" };
    }
    return packets;
}

// AAC in 1/44100, 1024 samples a packet, the first one encoder delay an edit list hides.
QList<Packet> audio(int count = 18)
{
    QList<Packet> packets;
    for (int i = 0; i < count; ++i) {
        packets << Packet { 1, -1024 + 1024 * i, -1024 + 1024 * i, i == 0 ? "KD" : "K_" };
    }
    return packets;
}

// An H.264 NAL unit behind its length, as MP4 holds it: an IDR slice or a plain one.
QByteArray nalUnit(bool idr)
{
    const QByteArray unit = QByteArray(1, char(idr ? 0x65 : 0x61)) + "\x88\x84";
    QByteArray length(4, '\0');
    qToBigEndian<quint32>(unit.size(), length.data());
    return length + unit;
}

// The clip every case reads: its keyframes are IDR pictures, which copies may start at.
QString input()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("it's in.mp4"));
}

// The packets in the order a muxer interleaves them, by decoding time, then the streams; the
// video's NAL units are written to input().
QByteArray probeOutput(QList<Packet> packets, bool withAudio = true, const char* videoCodec = "h264")
{
    const auto seconds = [](const Packet& packet) { return double(packet.dts) / (packet.stream == 0 ? 30 : 44100); };
    std::stable_sort(
        packets.begin(), packets.end(), [&](const Packet& a, const Packet& b) { return seconds(a) < seconds(b); });
    QByteArray output;
    QByteArray file;
    for (const auto& packet : packets) {
        if (packet.stream == 1 && !withAudio) {
            continue;
        }
        const auto bytes = nalUnit(packet.stream == 0 && packet.flags[0] == 'K');
        output += "packet|stream_index=" + QByteArray::number(packet.stream) + "|pts=" + QByteArray::number(packet.pts)
            + "|dts=" + QByteArray::number(packet.dts) + "|size=" + QByteArray::number(bytes.size())
            + "|pos=" + QByteArray::number(file.size()) + "|flags=" + packet.flags + "\n";
        file += bytes;
    }
    QFile out(input());
    EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(file) == file.size());
    output += QByteArray("stream|index=0|codec_name=") + videoCodec + "|codec_type=video|time_base=1/30\n";
    if (withAudio) {
        output += "stream|index=1|codec_name=aac|codec_type=audio|time_base=1/44100\n";
    }
    return output + "format|start_time=0.000000\n";
}

QByteArray clip(bool withAudio = true, const char* videoCodec = "h264")
{
    return probeOutput(video() + audio(), withAudio, videoCodec);
}

// The arguments with the input's path as IN.
QString joined(const QStringList& arguments)
{
    return arguments.join(QLatin1Char(' ')).replace(input(), QStringLiteral("IN"));
}

const QString kEncode
    = QStringLiteral("-c:v libx264 -preset veryfast -crf 18 -fps_mode passthrough -enc_time_base:v 1/30 -c:a aac");

// Cut points between frames move onto the first frame they keep, so that each input starts on a
// frame and lasts as long as its frames are shown; the last range stops with the picture.
TEST(KeptRangesCommand, EncodesOnlyTheKeptRangesSnappedToTheirFrames)
{
    const struct {
        const char* name;
        QList<KeptRange> ranges;
        QByteArray probe;
        QString arguments;
    } cases[] = {
        { "a middle delete between keyframes", { { 0, 2.5 * kFrame }, { 5.5 * kFrame, -1 } }, clip(),
            "-y -ss 0.000000 -t 0.100000 -i IN -ss 0.200000 -t 0.200001 -i IN -filter_complex "
            "[0:v:0][0:a:0][1:v:0][1:a:0]concat=n=2:v=1:a=1[v][a] -map [v] -map [a] "
                + kEncode },
        { "without sound", { { 0, 2.5 * kFrame }, { 5.5 * kFrame, -1 } }, clip(false),
            "-y -ss 0.000000 -t 0.100000 -i IN -ss 0.200000 -i IN -filter_complex "
            "[0:v:0][1:v:0]concat=n=2:v=1:a=0[v] -map [v] "
                + kEncode },
        { "one range", { { 1.5 * kFrame, 6.2 * kFrame } }, clip(),
            "-y -ss 0.066667 -t 0.166666 -i IN -map 0:v:0 -map 0:a:0? " + kEncode },
        { "one range to past the last frame", { { 5.5 * kFrame, 20 * kFrame } }, clip(),
            "-y -ss 0.200000 -t 0.200001 -i IN -map 0:v:0 -map 0:a:0? " + kEncode },
        { "a codec that cannot be copied still snaps", { { 0, 4 * kFrame }, { 8 * kFrame, -1 } }, clip(true, "vp9"),
            "-y -ss 0.000000 -t 0.133333 -i IN -ss 0.266667 -t 0.133334 -i IN -filter_complex "
            "[0:v:0][0:a:0][1:v:0][1:a:0]concat=n=2:v=1:a=1[v][a] -map [v] -map [a] "
                + kEncode },
        // Whether there is sound is not known: it is cut out of a reading of its own that may lack it.
        { "an unreadable probe cuts where asked", { { 0, 0.25 }, { 0.5, -1 } }, QByteArray("garbage"),
            "-y -ss 0.000000 -t 0.250000 -i IN -ss 0.500000 -i IN -i IN -filter_complex "
            "[0:v:0][1:v:0]concat=n=2:v=1:a=0[v] -map [v] -map 2:a:0? -af "
            "asplit=2[s0][s1];[s0]atrim=start=0.000000:end=0.250000,asetpts=PTS-STARTPTS[k0];"
            "[s1]atrim=start=0.500000,asetpts=PTS-STARTPTS[k1];[k0][k1]concat=n=2:v=0:a=1 -c:v libx264 -preset "
            "veryfast -crf 18 -fps_mode passthrough -enc_time_base:v -1 -c:a aac" },
        { "a range with no frame is left out", { { 0, 2.5 * kFrame }, { 12.5 * kFrame, -1 } }, clip(),
            "-y -ss 0.000000 -t 0.100000 -i IN -map 0:v:0 -map 0:a:0? " + kEncode },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const KeptRangesCommand command(input(), c.ranges, c.probe);
        EXPECT_FALSE(command.copies());
        EXPECT_TRUE(command.list().isEmpty());
        EXPECT_EQ(joined(command.arguments()), c.arguments);
    }
}

// Up to a keyframe the copy ends the sound there; to the end, the sound stops with the last frame.
TEST(KeptRangesCommand, CopiesOneRangeStraightFromTheInput)
{
    const KeptRangesCommand command(input(), { { 3.5 * kFrame, -1 } }, clip());
    EXPECT_TRUE(command.copies());
    EXPECT_TRUE(command.list().isEmpty());
    EXPECT_EQ(joined(command.arguments()), "-y -ss 0.133333 -i IN -map 0:v:0 -map 0:a:0? -c copy -t 0.266668");

    const KeptRangesCommand middle(input(), { { 3.5 * kFrame, 7.5 * kFrame } }, clip());
    EXPECT_TRUE(middle.copies());
    EXPECT_EQ(joined(middle.arguments()),
        "-y -ss 0.133333 -to 0.183334 -i IN -ss 0.133333 -to 0.266667 -i IN -map 0:v:0 -map 1:a:0? -c copy");
}

// The head's picture stops before the packets of the keyframe after it (halfway between them) and
// lasts until that keyframe is shown; the tail starts at its keyframe, and the sound stops with the
// last frame. The sound is read apart: the head's up to the out point after which it ends closest
// to the head's last picture (at 139 ms, 6 ms late, where the picture's out point would stop it at
// 70 ms, when the keyframe is decoded), the tail's from where the same seek lands.
TEST(KeptRangesCommand, CopiesAHeadAndATailThroughConcatLists)
{
    const KeptRangesCommand command(input(), { { 0, 3.5 * kFrame }, { 7.5 * kFrame, -1 } }, clip());
    ASSERT_TRUE(command.copies());
    const auto file = "file " + KeptRangesCommand::quoted(input());
    EXPECT_EQ(command.list(), file + "\noutpoint 0.050000\nduration 0.133333\n" + file + "\ninpoint 0.266667\n");
    EXPECT_EQ(command.soundList(), file + "\noutpoint 0.124717\nduration 0.133333\n" + file + "\ninpoint 0.266667\n");
    // A quote in the path closes the quoting, is escaped and reopens it.
    EXPECT_EQ(KeptRangesCommand::quoted(QStringLiteral("/v/it's ä.mp4")), QByteArray("'/v/it'\\''s \xc3\xa4.mp4'"));
    EXPECT_EQ(joined(command.arguments(QStringLiteral("/t/list.txt"), QStringLiteral("/t/sound.txt"))),
        "-y -f concat -safe 0 -i /t/list.txt -f concat -safe 0 -i /t/sound.txt -map 0:v:0 -map 1:a:0 -c copy -copyts "
        "-bsf:a noise=drop='if(eq(n\\,0)\\,st(0\\,-1e18));if(lt(pts*tb\\,ld(0))\\,1\\,st(0\\,(pts+"
        "duration/2)*tb)*0)' -t 0.266667");

    // Without sound only the video is read, with the same out point.
    const KeptRangesCommand silent(input(), { { 0, 3.5 * kFrame }, { 7.5 * kFrame, -1 } }, clip(false));
    ASSERT_TRUE(silent.copies());
    EXPECT_EQ(silent.list(), command.list());
    EXPECT_TRUE(silent.soundList().isEmpty());
    EXPECT_EQ(joined(silent.arguments(QStringLiteral("/t/list.txt"))),
        "-y -f concat -safe 0 -i /t/list.txt -map 0:v:0 -c copy -copyts");
}

// Ranges that keep no frame make a run that FFmpeg refuses, rather than one that copies the input.
TEST(KeptRangesCommand, KeepingNothingFails)
{
    for (const auto& ranges : { QList<KeptRange> {}, QList<KeptRange> { { 20 * kFrame, -1 } } }) {
        const KeptRangesCommand command(input(), ranges, clip());
        EXPECT_FALSE(command.copies());
        EXPECT_TRUE(command.list().isEmpty());
        EXPECT_EQ(joined(command.arguments()), "-y -i IN -vn -an -sn -dn");
    }
}

// Copying needs every range on clean keyframes; one range that is not encodes the whole edit, so
// that the output has one kind of stream.
TEST(KeptRangesCommand, EncodesWhenAnyRangeCannotBeCopied)
{
    for (const auto& ranges : { QList<KeptRange> { { 0, 3.5 * kFrame }, { 6.5 * kFrame, -1 } },
             QList<KeptRange> { { 0, 2.5 * kFrame }, { 7.5 * kFrame, -1 } },
             QList<KeptRange> { { 3.5 * kFrame, 5 * kFrame } } }) {
        const KeptRangesCommand command(input(), ranges, clip());
        EXPECT_FALSE(command.copies());
        EXPECT_TRUE(command.list().isEmpty());
        EXPECT_TRUE(joined(command.arguments()).endsWith(kEncode));
    }
}

} // namespace

// A 40-minute recording lists about 72,000 pictures and 103,000 sound packets; reading them takes
// long enough to freeze the window, so the command is built while the event loop goes on turning,
// and comes out as the one built in place.
TEST(KeptRangesCommand, IsPreparedWhileTheEventLoopTurns)
{
    const auto probe = probeOutput(video(18000) + audio(103360));
    const QList<KeptRange> ranges { { 0, 1200 - 0.3 * kFrame }, { 1800 - 0.3 * kFrame, -1 } };
    int turns = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    ticker.start(0);
    std::optional<int> turnsWhenPrepared;
    auto counted = [&]() -> QCoro::Task<KeptRangesCommand> {
        auto command = co_await KeptRangesCommand::prepare(input(), ranges, probe);
        turnsWhenPrepared = turns;
        co_return command;
    };
    const auto prepared = vandrel::test_support::awaitTask(counted(), "prepare");
    ASSERT_TRUE(turnsWhenPrepared);
    EXPECT_GT(*turnsWhenPrepared, 0);

    const KeptRangesCommand inPlace(input(), ranges, probe);
    EXPECT_TRUE(prepared.copies());
    EXPECT_EQ(prepared.arguments(), inPlace.arguments());
    EXPECT_EQ(prepared.list(), inPlace.list());
}
