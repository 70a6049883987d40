/*
 * Tests timeline arithmetic at 30 frames a second: frame counts, widths, offsets, ruler labels;
 * pinch zoom stepping between zoom levels; a group of scroll controllers moving as one; and
 * TimelineSync, which ties scrolling, playback, clip taps and zoom to the fake player, a position
 * notifier and a selection held by the fixture. The fixture's select and unselect lambdas rewrite
 * m_step, so tests read the selection from there.
 */
#include "app/timeline_editor/linked_scroll_controller_group.h"
#include "app/timeline_editor/scroll_controller.h"
#include "app/timeline_editor/timeline_sync.h"
#include "app/timeline_editor/timeline_zoom.h"
#include "app/timeline_editor/video_entity.h"
#include "app/timeline_editor/video_timeline.h"
#include "tests/app/timeline_editor/fake_editor_player.h"
#include "tests/support/await_task.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

using vandrel::test_support::awaitTask;

using namespace vandrel;
using namespace vandrel::timeline_editor;
using namespace std::chrono_literals;

namespace {

// Zoom 4 at 48 px means one item per second.
VideoTimeline timelineOf(qint64 ms, int zoomIndex = 4, double extent = 48)
{
    return VideoTimeline { fromMilliseconds(ms), zoomIndex, extent };
}

} // namespace

TEST(VideoTimeline, FrameCountsAndWidthsHoldForEveryMillisecondUpTo600Seconds)
{
    // Seconds times 30 in floating point miscounts lengths such as 0.7 s.
    EXPECT_EQ(timelineOf(700).totalFrame(), 21);
    // Every millisecond to 600 s and every zoom level; ASSERT stops at the first mismatch.
    for (qint64 ms = 0; ms <= 600'000; ++ms) {
        // Exact: the largest whole frame count whose time does not pass the length.
        const qint64 frames = (ms * 30) / 1000;
        ASSERT_TRUE(frames * 1000 <= ms * 30 && (frames + 1) * 1000 > ms * 30);
        for (int zoom = 0; zoom <= VideoTimeline::kMaxZoomIndex; ++zoom) {
            const auto timeline = timelineOf(ms, zoom);
            ASSERT_EQ(timeline.totalFrame(), frames) << ms;
            // Width is frames × extent / framesPerItem, e.g. 10 s at zoom 4: 300 × 48 / 30 = 480.
            const double expectedWidth = static_cast<double>(frames) * 48 / timeline.framesPerItem();
            ASSERT_NEAR(timeline.width(), expectedWidth, 1e-6) << ms << " ms at zoom " << zoom;
        }
    }
}

TEST(VideoTimeline, MillisecondsSurviveTheWayToAnOffsetAndBack)
{
    // 37.3 px makes offsets non-integer, yet each millisecond must come back exactly.
    for (const double extent : { 48.0, 32.0, 37.3 }) {
        for (int zoom = 0; zoom <= VideoTimeline::kMaxZoomIndex; ++zoom) {
            const auto timeline = timelineOf(600'000, zoom, extent);
            for (qint64 ms = 0; ms <= 600'000; ++ms) {
                ASSERT_EQ(timeline.scrollOffsetToMilliseconds(timeline.millisecondsToScrollOffset(ms)), ms)
                    << "zoom " << zoom << " extent " << extent;
            }
        }
    }
}

TEST(VideoTimeline, GeometryEdgeCases)
{
    const auto ten = timelineOf(10'000);
    // 300 frames fill exactly 10 items, plus one more, so no partial last item.
    EXPECT_EQ(ten.itemCount(), 11);
    EXPECT_EQ(ten.lastItemWidth(), std::nullopt);
    EXPECT_EQ(ten.width(), 480);
    const auto tenAndAHalf = timelineOf(10'500);
    // 315 frames make 10.5 items: 504 px with a 24 px last item.
    EXPECT_EQ(tenAndAHalf.lastItemWidth(), 24);
    EXPECT_EQ(tenAndAHalf.width(), 504);
    // Offsets and times are clamped: below 0 gives 0, past the end gives 10,000 ms or 480 px.
    EXPECT_EQ(ten.scrollOffsetToMilliseconds(-20), 0);
    EXPECT_EQ(ten.scrollOffsetToMilliseconds(10'000), 10'000);
    EXPECT_EQ(ten.millisecondsToScrollOffset(20'000), 480);
    // Zoom 0 has one frame per item, so 30 frames plus one gives 31 items.
    EXPECT_EQ(timelineOf(1'000, 0).itemCount(), 31);
}

// Whole seconds show as mm:ss and other items as the frame within the second. 2 × 15 = 30 frames
// is 00:01; 10 × 5 = 50 frames is 1 s plus 20, shown 20f; 720 × 300 = 216,000 frames is 120
// minutes, with no hour field.
TEST(VideoTimeline, RulerLabels)
{
    QStringList labels;
    const auto second = timelineOf(1'000, 0);
    for (qint64 item = 0; item < second.itemCount(); item += 2) {
        labels << VideoTimeline::rulerLabel(item, second.framesPerItem());
    }
    EXPECT_EQ(labels,
        (QStringList { "00:00", "2f", "4f", "6f", "8f", "10f", "12f", "14f", "16f", "18f", "20f", "22f", "24f", "26f",
            "28f", "00:01" }));
    struct Case {
        qint64 item;
        int framesPerItem;
        const char* label;
    };
    const Case cases[] = { { 2, 15, "00:01" }, { 1, 15, "15f" }, { 4, 3, "12f" }, { 61, 30, "01:01" },
        { 720, 300, "120:00" }, { 10, 5, "20f" } };
    for (const auto& c : cases) {
        EXPECT_EQ(VideoTimeline::rulerLabel(c.item, c.framesPerItem), QString::fromLatin1(c.label));
    }
}

TEST(TimelineZoom, PinchStepsBetweenLevelsAndStopsAtTheEnds)
{
    struct Case {
        const char* name;
        VideoTimeline start;
        QList<double> scales;
        int zoomIndex;
        double itemExtent;
        bool changed;
    };
    // Traces: 48 × 0.8 = 38.4 stays at level 4; 48 × 0.6 = 28.8 falls below 32 and moves to level
    // 5 at 48; 32 × 1.6 = 51.2 passes 48 and moves to level 3 at 32; 40 × 1.5 = 60 at level 0 is
    // capped at 48. At the ends a pinch past the limit changes nothing.
    const Case cases[] = {
        { "pinch in at the last level", timelineOf(10'000, 7, 48), { 0.5 }, 7, 48, false },
        { "pinch out at the first level, widest", timelineOf(10'000, 0, 48), { 2.0 }, 0, 48, false },
        { "pinch in within the level", timelineOf(10'000, 4, 48), { 0.8 }, 4, 38.4, true },
        { "crossing 32 px steps to the next level at 48 px", timelineOf(10'000, 4, 48), { 0.6 }, 5, 48, true },
        { "and the pinch continues from there", timelineOf(10'000, 4, 48), { 0.6, 0.5 }, 5, 40, true },
        { "crossing 48 px steps back at 32 px", timelineOf(10'000, 4, 32), { 1.6 }, 3, 32, true },
        { "pinch in at the last level stops at 32 px", timelineOf(10'000, 7, 40), { 1.0, 0.5 }, 7, 40, false },
        { "pinch out at the first level stops at 48 px", timelineOf(10'000, 0, 40), { 1.5 }, 0, 48, true },
        { "a zero scale is ignored", timelineOf(10'000, 4, 40), { 0.0 }, 4, 40, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineZoom zoom;
        auto timeline = c.start;
        zoom.onScaleStart(timeline);
        bool changed = false;
        for (const double scale : c.scales) {
            if (const auto next = zoom.onScaleUpdate(timeline, scale)) {
                timeline = *next;
                changed = true;
            }
        }
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(timeline.zoomIndex, c.zoomIndex);
        EXPECT_NEAR(timeline.itemExtent, c.itemExtent, 1e-9);
    }
    EXPECT_EQ(timelineOf(0, 0).zoomPercentage(), 200);
    EXPECT_EQ(timelineOf(0, 4).zoomPercentage(), 100);
    EXPECT_EQ(timelineOf(0, 7).zoomPercentage(), 25);
}

// A member added later adopts the group's offset, a scroll on any member moves all, and hold on
// one is signalled on the others.
TEST(LinkedScrollControllerGroup, MembersMoveTogether)
{
    LinkedScrollControllerGroup group;
    auto* ruler = group.addAndGet();
    QSignalSpy changes(&group, &LinkedScrollControllerGroup::offsetChanged);
    ruler->scrollTo(120);
    auto* strip = group.addAndGet();
    EXPECT_EQ(strip->offset(), 120);
    strip->scrollTo(64);
    EXPECT_EQ(ruler->offset(), 64);
    group.jumpTo(64);
    // Two changes, 120 then 64: jumping to the offset already held emits nothing.
    EXPECT_EQ(changes.count(), 2);
    QSignalSpy held(ruler, &ScrollController::held);
    strip->hold();
    EXPECT_EQ(held.count(), 1);
}

class TimelineSyncTest : public testing::Test {
protected:
    TimelineSyncTest()
    {
        m_timeline.setValue(timelineOf(10'000));
        TimelineSync::Inputs inputs;
        inputs.timeline = &m_timeline;
        inputs.scrollGroup = &m_group;
        inputs.position = &m_position;
        inputs.step = [this]() -> const VideoEntity& { return m_step; };
        inputs.select = [this](int clip) { m_step = m_step.withSelection(clip); };
        inputs.unselect = [this] { m_step = m_step.unselect(); };
        m_sync = std::make_unique<TimelineSync>(inputs);
        m_sync->setPlayer(&m_player);
        awaitTask(m_player.initialize(), "initialize");
    }

    services::ValueNotifier<VideoTimeline> m_timeline { VideoTimeline {} };
    services::ValueNotifier<Duration> m_position { Duration {} };
    LinkedScrollControllerGroup m_group;
    // Clips are 0–3, 3–6 and 6–10 s, none selected.
    VideoEntity m_step = VideoEntity(QStringLiteral("video.mp4")).split(3s).split(6s).unselect();
    test_support::FakeEditorPlayer m_player { QStringLiteral("video.mp4"), 10s };
    std::unique_ptr<TimelineSync> m_sync;
};

// 96 px at 48 px a second seeks to 2 s and 120 px to 2.5 s; the echoed update from the following
// strip adds no seek, and release seeks once more.
TEST_F(TimelineSyncTest, DraggingAStripSeeksOnEveryUpdateAndOnRelease)
{
    auto* ruler = m_sync->rulerController();
    m_player.play();
    m_sync->onUserScrollStart(ruler);
    EXPECT_FALSE(m_player.isPlaying());
    ruler->scrollTo(96);
    m_sync->onScrollUpdate(ruler);
    EXPECT_EQ(m_sync->stripController()->offset(), 96);
    // The strip that follows is not a user scroll of its own.
    m_sync->onScrollUpdate(m_sync->stripController());
    ruler->scrollTo(120);
    m_sync->onScrollUpdate(ruler);
    EXPECT_EQ(m_player.seeks, (QList<Duration> { 2s, 2500ms }));
    EXPECT_EQ(m_position.value(), 2500ms);
    m_sync->onScrollEnd(ruler);
    EXPECT_EQ(m_player.seeks.size(), 3);
    EXPECT_FALSE(m_sync->isUserScrolling());
}

// 5 s at 48 px a second is 240 px; moving to 6.1 s passes clip 1's end at 6 s, which clears the
// selection.
TEST_F(TimelineSyncTest, PlaybackScrollsTheStripsAndLeavingTheClipUnselects)
{
    m_step = m_step.withSelection(1);
    m_player.setPosition(5s);
    m_player.play();
    EXPECT_TRUE(m_sync->isPositionTimerActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_group.offset() == 240; }, 60000)) << m_group.offset();
    EXPECT_EQ(m_step.selectIndex(), 1);
    m_player.setPosition(6100ms);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_step.selectIndex() == std::nullopt; }, 60000));
    m_player.pause();
    EXPECT_FALSE(m_sync->isPositionTimerActive());
}

// A tap seeks to the tapped clip's start when the playhead is before it (1 s to 6 s), to its end
// when after it (8 s to 3 s), and not at all when already inside (4 s in 3–6 s).
TEST_F(TimelineSyncTest, TappingAClipSeeksIntoItFirst)
{
    m_position.setValue(1s);
    m_sync->onClipTap(2);
    EXPECT_EQ(m_player.seeks, QList<Duration> { 6s });
    EXPECT_EQ(m_step.selectIndex(), 2);
    m_position.setValue(8s);
    m_sync->onClipTap(0);
    EXPECT_EQ(m_player.seeks.last(), 3s);
    m_player.seeks.clear();
    m_position.setValue(4s);
    m_sync->onClipTap(1);
    EXPECT_TRUE(m_player.seeks.isEmpty());
    EXPECT_EQ(m_sync->selectIndexToDuration(2), std::make_pair(Duration(6s), Duration(10s)));
}

// Zoom 0 is one frame per item, so 5 s is 150 × 48 = 7200 px; a 0.9 pinch shrinks items to 43.2 px
// and the offset to 6480, keeping the playhead at 5 s.
TEST_F(TimelineSyncTest, ZoomingKeepsThePlayheadOnItsTime)
{
    m_position.setValue(5s);
    m_timeline.setValue(timelineOf(10'000, 0, 48));
    EXPECT_EQ(m_group.offset(), 5 * 30 * 48);
    m_sync->onScaleStart();
    m_sync->onScaleUpdate(0.9);
    EXPECT_NEAR(m_group.offset(), 5 * 30 * 48 * 0.9, 1e-6);
}
