// ffprobe's compact listing read once for every reader: the fields each packet and stream line
// holds, as ffprobe writes them when a value is missing, and lines that are no section of ours.

#include "app/services/media/probe_listing.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace vandrel::services;

// Each case pairs one listing line with the packet expected from it; a missing or N/A value reads
// as 0 with its known flag false, so a real 0 stays distinct from an absent one.
TEST(ProbeListing, ReadsEachPacketsFieldsAsFFprobeWritesThem)
{
    const struct {
        const char* name;
        QByteArray line;
        // Matched against the checks below, the fields run stream index, pts, dts, position, size,
        // then whether pts, dts and position are known, then the key and discard flags.
        ProbeListing::Packet packet;
    } cases[] = {
        { "every field", "packet|stream_index=0|pts=1536|dts=-512|size=6|pos=48|flags=K__",
            { "0", 1536, -512, 48, 6, true, true, true, true, false } },
        { "times and position not known", "packet|stream_index=1|pts=N/A|dts=N/A|size=6|pos=N/A|flags=__",
            { "1", 0, 0, 0, 6, false, false, false, false, false } },
        { "a packet an edit list hides, and side data after it",
            "packet|stream_index=1|pts=-1024|dts=-1024|size=6|pos=0|flags=KD|side_data|",
            { "1", -1024, -1024, 0, 6, true, true, true, true, true } },
        { "discarded but no keyframe, fields in another order, an empty time",
            "packet|flags=_D|pts=|dts=7|stream_index=2|pos=9", { "2", 0, 7, 9, 0, false, true, true, false, true } },
    };
    for (const auto& c : cases) {
        // Each line gets its line feed back, as ffprobe writes it, so these cases do not rely on
        // an unterminated last line.
        const auto listing = ProbeListing::parse(c.line + '\n');
        // Asserted rather than expected, because the checks below index the first packet.
        ASSERT_EQ(listing.packets.size(), 1) << c.name;
        const auto& p = listing.packets[0];
        const auto& e = c.packet;
        EXPECT_EQ(p.streamIndex, e.streamIndex) << c.name;
        // The value and its known flag are compared together, so a failure shows both; in the last
        // case an empty pts reads as 0, not known, while size, absent there, reads as 0.
        EXPECT_EQ(std::make_tuple(p.pts, p.ptsKnown, p.dts, p.dtsKnown),
            std::make_tuple(e.pts, e.ptsKnown, e.dts, e.dtsKnown))
            << c.name;
        EXPECT_EQ(std::make_pair(p.position, p.positionKnown), std::make_pair(e.position, e.positionKnown)) << c.name;
        EXPECT_EQ(p.size, e.size) << c.name;
        EXPECT_EQ(std::make_pair(p.key, p.discard), std::make_pair(e.key, e.discard)) << c.name;
    }
}

// The garbage and blank lines yield nothing, and the packet after the format line still counts,
// which shows line order does not matter.
TEST(ProbeListing, ReadsStreamsAndTheFormatWhereverTheyStand)
{
    // ffprobe lists the packets first; the last line may lack its line feed.
    const auto listing = ProbeListing::parse("packet|stream_index=0|pts=0|dts=0|flags=K_\n"
                                             "garbage\n"
                                             "\n"
                                             "stream|index=0|codec_name=h264|codec_type=video|time_base=1/15360\n"
                                             "stream|index=1|codec_name=aac|codec_type=audio|time_base=1/44100\n"
                                             "format|start_time=1.400000|format_name=mov,mp4,m4a,3gp,3g2,mj2\n"
                                             "packet|stream_index=1|pts=0|dts=0|flags=K_");
    ASSERT_EQ(listing.streams.size(), 2);
    EXPECT_EQ(listing.streams[0].index, "0");
    EXPECT_EQ(listing.streams[0].codecName, "h264");
    EXPECT_EQ(listing.streams[0].codecType, "video");
    EXPECT_EQ(listing.streams[0].timeBase, "1/15360");
    EXPECT_EQ(listing.streams[1].codecType, "audio");
    // Start time and format name stay as text; the commas in the name do not split it.
    EXPECT_EQ(listing.startTime, "1.400000");
    EXPECT_EQ(listing.formatName, "mov,mp4,m4a,3gp,3g2,mj2");
    ASSERT_EQ(listing.packets.size(), 2);
    EXPECT_EQ(listing.packets[1].streamIndex, "1");

    // An empty listing gives empty lists and an empty start time rather than failing.
    const auto empty = ProbeListing::parse(QByteArray());
    EXPECT_TRUE(empty.streams.isEmpty());
    EXPECT_TRUE(empty.packets.isEmpty());
    EXPECT_TRUE(empty.startTime.isEmpty());
}
