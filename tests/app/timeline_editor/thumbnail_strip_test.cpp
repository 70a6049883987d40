/*
 * Tests ThumbnailStripState on the fake processor: how many cells a timeline needs and how wide
 * the last is, which thumbnails are asked for and which cell shows each, reuse of a step's
 * thumbnails, and mapping between taps, cells and clip selections. stripFor builds a strip and
 * only then sets the shared timeline, which starts extraction; TearDown waits until no fake
 * command is pending. OnboardingHintState is tested on PreferenceLocalStorage, which shares one
 * JSON file with PreferencesFile.
 */
#include "app/services/storage/preferences_file.h"
#include "app/timeline_editor/onboarding_hint_state.h"
#include "app/timeline_editor/preference_local_storage.h"
#include "app/timeline_editor/thumbnail_strip_state.h"
#include "tests/app/timeline_editor/fake_media_processor.h"
#include "tests/support/await_task.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using vandrel::test_support::awaitTask;

using namespace vandrel;
using namespace vandrel::timeline_editor;
using namespace std::chrono_literals;

namespace {

// What only a hang reaches.
constexpr int kEditorHangMs = 60000;

// Zoom index 4 with 48 px items: 48 px per second, so 10 s is 480 px.
VideoTimeline timelineOf(qint64 ms)
{
    return VideoTimeline { fromMilliseconds(ms), 4, 48 };
}

} // namespace

class ThumbnailStrip : public testing::Test {
protected:
    // The timeline is set after the strip exists, so the strip is already listening for it.
    std::unique_ptr<ThumbnailStripState> stripFor(const VideoEntity& step, qint64 ms)
    {
        auto strip = std::make_unique<ThumbnailStripState>(m_timeline, m_processor, step);
        m_timeline.setValue(timelineOf(ms));
        return strip;
    }
    void TearDown() override
    {
        // The strips are gone; their last commands finish before the fake does.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_processor.pending() == 0; }, kEditorHangMs));
    }
    void waitForThumbnails(ThumbnailStripState& strip)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !strip.isExtracting(); }, kEditorHangMs));
    }

    QTemporaryDir m_dir;
    services::ValueNotifier<VideoTimeline> m_timeline { VideoTimeline {} };
    test_support::FakeMediaProcessor m_processor { m_dir.path() };
};

// Cells are 64 px. 10 s = 480 px = 7 × 64 + 32; 10.5 s = 504 px, last 56; 12.5 s = 600 px = 9 × 64
// + 24. 10,667 ms rounds down to 320 frames = 512 px, exactly 8 full cells. 500 ms is one 24 px
// cell, and 0 ms still gets one 64 px cell. Thumbnails are one per 5 s starting at 0.
TEST_F(ThumbnailStrip, CellsCoverTheWholeTimeline)
{
    struct Case {
        qint64 ms;
        int cells;
        double lastWidth;
        int thumbnails;
    };
    const Case cases[] = {
        { 10'000, 8, 32, 2 },
        { 10'500, 8, 56, 3 },
        { 12'500, 10, 24, 3 },
        { 500, 1, 24, 1 },
        { 10'667, 8, 64, 3 },
        { 0, 1, 64, 1 },
    };
    for (const auto& c : cases) {
        auto strip = stripFor(VideoEntity("video.mp4"), c.ms);
        EXPECT_EQ(strip->thumbnailCount(), c.cells) << c.ms;
        EXPECT_EQ(strip->lastThumbnailWidth(), c.lastWidth) << c.ms;
        EXPECT_EQ(strip->expectedThumbnails(), c.thumbnails) << c.ms;
    }
}

TEST_F(ThumbnailStrip, EveryCellGetsItsThumbnailAndFailuresKeepTheirPlace)
{
    // The 5 s thumbnail fails; its slot stays in thumbnailPaths so the 10 s one keeps index 2.
    m_processor.failingSeconds = { 5.0 };
    const VideoEntity step("video.mp4");
    auto strip = stripFor(step, 12'500);
    waitForThumbnails(*strip);
    EXPECT_EQ(m_processor.calls,
        (QStringList { "thumbnail video.mp4 0", "thumbnail video.mp4 5", "thumbnail video.mp4 10" }));
    EXPECT_EQ(strip->thumbnailPaths().size(), 3);
    EXPECT_TRUE(strip->thumbnailOfCell(0));
    // 5 s lies in cell 3 at 48 px a second; its thumbnail failed and keeps the placeholder.
    EXPECT_FALSE(strip->thumbnailOfCell(4));
    // Cell 9 covers 576–600 px, i.e. 12–12.5 s, and shows the 10 s thumbnail.
    EXPECT_EQ(strip->thumbnailOfCell(9), strip->thumbnailPaths().at(2));
    // The strip's results are visible through the step it was given.
    EXPECT_EQ(step.thumbnails(), strip->thumbnailPaths());

    // A 10.0 s video gets thumbnails at 0 and 5 s, and that is all its cells need.
    m_processor.failingSeconds.clear();
    auto ten = stripFor(VideoEntity("ten.mp4"), 10'000);
    waitForThumbnails(*ten);
    for (int cell = 0; cell < ten->thumbnailCount(); ++cell) {
        EXPECT_TRUE(ten->thumbnailOfCell(cell)) << cell;
    }
}

// Switching back to a step that already has thumbnails shows them at once with no new processor
// calls, while the switched-away extraction still finishes.
TEST_F(ThumbnailStrip, AStepShownAgainReusesItsThumbnailsAndOldResultsAreDropped)
{
    const VideoEntity first("first.mp4");
    auto strip = stripFor(first, 10'000);
    waitForThumbnails(*strip);
    const auto firstThumbnails = first.thumbnails();
    ASSERT_EQ(firstThumbnails.size(), 2);

    // A new step while its extraction runs: the old file's thumbnail is dropped and deleted.
    m_processor.calls.clear();
    const VideoEntity second("second.mp4");
    strip->setStep(second);
    m_timeline.setValue(timelineOf(7'000));
    ASSERT_TRUE(strip->isExtracting());
    strip->setStep(first);
    m_timeline.setValue(timelineOf(10'000));
    EXPECT_EQ(strip->thumbnailPaths(), firstThumbnails);
    // The overtaken extraction has come back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_processor.pending() == 0; }, kEditorHangMs));
    EXPECT_EQ(m_processor.calls, QStringList { "thumbnail second.mp4 0" });
    EXPECT_TRUE(second.thumbnails().isEmpty());
    // Only the first step's two thumbnails remain in the directory.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(ThumbnailStrip, SelectionCellsAndTapsByTime)
{
    // One point at 2.5 s: 120 px, in cell 1 at 56 px.
    auto strip = stripFor(VideoEntity("video.mp4").split(2500ms), 10'000);
    EXPECT_EQ(strip->clipThumbnailIndexes(), QList<int> { 1 });
    // Tap at cell 1, 50 px is 114 px, before the 120 px point: clip 0; at 60 px it is 124 px: clip
    // 1. Cell 5 at 10 px is 330 px: clip 1.
    EXPECT_EQ(strip->thumbnailToSelectIndex(1, 50), 0);
    EXPECT_EQ(strip->thumbnailToSelectIndex(1, 60), 1);
    EXPECT_EQ(strip->thumbnailToSelectIndex(0, 30), 0);
    EXPECT_EQ(strip->thumbnailToSelectIndex(5, 10), 1);

    // Two points in cell 1 and a tap on the last cell: the last clip.
    strip->setStep(VideoEntity("video.mp4").split(1500ms).split(2500ms));
    EXPECT_EQ(strip->thumbnailToSelectIndex(strip->thumbnailCount() - 1, 10), 2);
    EXPECT_EQ(strip->thumbnailToSelectIndex(1, 10), 1);

    struct Case {
        std::optional<int> selection;
        std::optional<std::pair<int, int>> cells;
    };
    // Pairs are the first and last cell a clip touches: clip 0 (0–72 px) spans cells 0–1, clip 1
    // (72–120 px) only cell 1, clip 2 (120–480 px) cells 1–7; no selection gives none.
    const Case cases[] = { { std::nullopt, std::nullopt }, { 0, std::make_pair(0, 1) }, { 1, std::make_pair(1, 1) },
        { 2, std::make_pair(1, 7) } };
    for (const auto& c : cases) {
        strip->setStep(VideoEntity("video.mp4").split(1500ms).split(2500ms).withSelection(c.selection));
        EXPECT_EQ(strip->selectToThumbnailIndex(), c.cells);
    }
    strip->setStep(VideoEntity("video.mp4").withSelection(0));
    EXPECT_EQ(strip->selectToThumbnailIndex(), std::make_pair(0, 7));
}

TEST(OnboardingHint, ShowsUntilTheFirstPointerDownAndRemembersIt)
{
    QTemporaryDir dir;
    const auto path = dir.filePath("local_storage.json");
    {
        PreferenceLocalStorage storage(path);
        OnboardingHintState hint(storage);
        // Nothing is due until load() has read storage.
        EXPECT_FALSE(hint.isDue());
        hint.load();
        ASSERT_TRUE(hint.isDue());
        EXPECT_FALSE(hint.isVisible());
        hint.show();
        EXPECT_TRUE(hint.isVisible());
        EXPECT_EQ(hint.currentKey(), QStringLiteral("editor__introduce_1"));
        EXPECT_EQ(storage.getInt("editor__introduce_index"), 0);
        // The first pointer down hides the hint and stores index 1, so a later load on the same
        // file shows nothing.
        hint.onPointerDown();
        EXPECT_FALSE(hint.isVisible());
        EXPECT_EQ(storage.getInt("editor__introduce_index"), 1);
    }
    PreferenceLocalStorage again(path);
    OnboardingHintState next(again);
    next.load();
    next.show();
    EXPECT_FALSE(next.isVisible());
}

// Both stores write the same file; the result keeps every key, so neither writer drops the other's
// values.
TEST(OnboardingHint, SharesThePreferencesWithTheApplicationStore)
{
    QTemporaryDir dir;
    const auto path = dir.filePath("local_storage.json");
    auto application = services::PreferencesFile::shared(path);
    PreferenceLocalStorage editor(path);
    application->setValue("SecureLocalStorage_session", "abc");
    editor.setInt("editor__introduce_index", 1);
    // Writes reach the file in order: once the last is there, so are the others.
    ASSERT_TRUE(awaitTask(application->setValue("SecureLocalStorage_other", true), "setValue"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto stored = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(stored.value("editor__introduce_index").toInt(), 1);
    EXPECT_EQ(stored.value("SecureLocalStorage_session").toString(), "abc");
    EXPECT_TRUE(stored.value("SecureLocalStorage_other").toBool());
}
