// The slider's gestures and selection rules and the page's logic below its widgets, with a player
// moved by hand: what the user can select, when the confirm bar and app bar allow what, playback
// bounds, the caller's blocked flag and the window's activation.

#include "app/trim_editor/localized.h"
#include "app/trim_editor/media_processor.h"
#include "app/trim_editor/thumbnail_slider_controller.h"
#include "app/trim_editor/thumbnail_slider_notifier.h"
#include "app/trim_editor/video_editor_notifier.h"
#include "app/trim_editor/video_editor_page_controller.h"
#include "app/trim_editor/video_thumbnail.h"
#include "tests/app/trim_editor/fake_video_player.h"
#include "tests/app/trim_editor/trim_editor_env.h"
#include "tests/support/temp_home.h"

#include <QCoroTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vandrel::trim_editor;
using namespace vandrel::test_support;
using namespace std::chrono_literals;

namespace {

// What only a hang reaches.
constexpr int kEditorHangMs = 240000;

constexpr double W = VideoEditorPageController::kContentWidth;
constexpr double kSide = ThumbnailSliderController::kSideSpace;

// Thumbnails that arrive at once, so that nothing waits on FFmpeg here.
class InstantThumbnails : public VideoThumbnail {
public:
    QCoro::Task<std::optional<QByteArray>> thumbnailData(QString, double, vandrel::platform::CancelTokenPtr) override
    {
        co_return QByteArray("jpeg");
    }
};

// Thumbnails that take a while each, as real ones do.
class SlowThumbnails : public VideoThumbnail {
public:
    QCoro::Task<std::optional<QByteArray>> thumbnailData(QString, double, vandrel::platform::CancelTokenPtr) override
    {
        co_await QCoro::sleepFor(20ms);
        co_return QByteArray("jpeg");
    }
};

class SliderTest : public ::testing::Test {
protected:
    SliderTest()
        : slider(&editor)
        , gestures(&editor, &slider)
        , player(10s)
    {
        VideoThumbnail::setInstance(std::make_shared<InstantThumbnails>());
        editor.addVideoFile(QStringLiteral("/in.mp4"));
        editor.loadVideoThumbnails(8, 10s, QStringLiteral("/in.mp4"));
        gestures.setPlayer(&player);
        gestures.setUp(W);
    }
    ~SliderTest() override { VideoThumbnail::setInstance(nullptr); }

    // A drag from strip position `from` by `dx`, as the pointer reports it.
    void drag(double from, double dx)
    {
        gestures.dragStart(from + kSide);
        gestures.dragUpdate(dx);
        gestures.dragEnd();
    }
    void select(double left, double right)
    {
        slider.setLeftAndRightPosition(left, right);
        editor.setSelectedLeftDuration(fromMilliseconds(qint64(left / W * 10000)));
        editor.setSelectedRightDuration(fromMilliseconds(qint64(right / W * 10000)));
    }

    VideoEditorNotifier editor;
    ThumbnailSliderNotifier slider;
    ThumbnailSliderController gestures;
    FakeVideoPlayer player;
};

TEST_F(SliderTest, StartsWithTheWholeStripAndNothingToConfirm)
{
    EXPECT_EQ(slider.state().selectedLeftPosition, 0);
    EXPECT_EQ(slider.state().selectedRightPosition, W);
    EXPECT_EQ(editor.state().selectedRightDuration, 10s);
    EXPECT_FALSE(slider.state().coverImage.isNull());
    slider.checkIsSelectionValid();
    EXPECT_FALSE(editor.state().canCancel);
    EXPECT_FALSE(editor.state().canTrim);

    // With the whole strip selected there is nothing left to erase, but the selection can be reset.
    editor.switchMode(EditorMode::erase);
    slider.checkIsSelectionValid();
    EXPECT_TRUE(editor.state().canCancel);
    EXPECT_FALSE(editor.state().canErase);
}

TEST_F(SliderTest, ThreeSecondsMustBeKeptInEitherMode)
{
    const struct {
        EditorMode mode;
        Duration left;
        Duration right;
        bool allowed;
    } cases[] = {
        { EditorMode::trim, 2000ms, 5000ms, true },
        { EditorMode::trim, 2000ms, 4999ms, false },
        { EditorMode::erase, 1000ms, 8000ms, true },
        { EditorMode::erase, 1000ms, 9000ms, false },
    };
    for (const auto& c : cases) {
        editor.switchMode(c.mode);
        slider.setLeftAndRightPosition(100, 300);
        editor.setSelectedLeftDuration(c.left);
        editor.setSelectedRightDuration(c.right);
        slider.checkIsSelectionValid();
        const bool allowed = c.mode == EditorMode::trim ? editor.state().canTrim : editor.state().canErase;
        EXPECT_EQ(allowed, c.allowed) << c.left.count() << "-" << c.right.count();
        EXPECT_TRUE(editor.state().canCancel);
    }
    // The erase mode's starting selection, 2 px in the middle, cannot be reset any further.
    editor.switchMode(EditorMode::erase);
    slider.setLeftAndRightPosition(W / 2 - 1, W / 2 + 1);
    slider.checkIsSelectionValid();
    EXPECT_FALSE(editor.state().canCancel);
    EXPECT_FALSE(editor.state().canErase);
}

TEST_F(SliderTest, DragsGrabTheNearestThingAndKeepTheHandlesApart)
{
    select(200, 500);
    const struct {
        double at;
        ThumbnailSliderDragType type;
    } starts[] = {
        { 170, ThumbnailSliderDragType::leftBar },
        { 204, ThumbnailSliderDragType::leftBar },
        { 530, ThumbnailSliderDragType::rightBar },
        { 497, ThumbnailSliderDragType::rightBar },
        { 350, ThumbnailSliderDragType::outside },
    };
    for (const auto& s : starts) {
        gestures.dragStart(s.at + kSide);
        EXPECT_EQ(gestures.dragType(), s.type) << s.at;
    }

    // The left handle follows the pointer and previews the video there.
    drag(200, -100);
    EXPECT_EQ(slider.state().selectedLeftPosition, 100);
    EXPECT_EQ(editor.state().selectedLeftDuration, fromMilliseconds(qint64(100 / W * 10000)));
    EXPECT_EQ(player.seeks.last(), fromMilliseconds(qint64(100 / W * 10000)));
    EXPECT_GT(player.pauses, 0);

    // A step that would cross the other handle, leave the strip or come closer than 2 px is ignored.
    drag(100, 399);
    EXPECT_EQ(slider.state().selectedLeftPosition, 100);
    drag(500, -401);
    EXPECT_EQ(slider.state().selectedRightPosition, 500);
    drag(500, W);
    EXPECT_EQ(slider.state().selectedRightPosition, 500);
    drag(100, -101);
    EXPECT_EQ(slider.state().selectedLeftPosition, 100);
    drag(500, 224);
    EXPECT_EQ(slider.state().selectedRightPosition, W);
}

TEST_F(SliderTest, IndicatorStaysInsideTheSelection)
{
    select(100, 600);
    // A tap outside the range leaves the indicator where it is.
    gestures.tap(50 + kSide);
    EXPECT_EQ(editor.state().currentVideoDuration, 0ms);
    gestures.tap(650 + kSide);
    EXPECT_EQ(editor.state().currentVideoDuration, 0ms);

    gestures.tap(400 + kSide);
    EXPECT_EQ(editor.state().currentVideoDuration, fromMilliseconds(qint64(400 / W * 10000)));
    EXPECT_FALSE(player.isPlaying());

    // Dragging the right handle to the left of the indicator pulls it back inside.
    drag(600, -300);
    EXPECT_EQ(slider.state().selectedRightPosition, 300);
    EXPECT_NEAR(gestures.indicator(), (300 - 2) / W, 1e-3);
    EXPECT_EQ(editor.state().currentVideoDuration, fromMilliseconds(qint64((300 - 2) / W * 10000)));
}

class PageLogicTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_root = new QTemporaryDir;
        s_env = new TrimEditorEnvironment(s_root->path());
    }
    static void TearDownTestSuite()
    {
        delete s_env;
        delete s_root;
    }

    PageLogicTest()
    {
        VideoThumbnail::setInstance(std::make_shared<InstantThumbnails>());
        input = dir.filePath("input.mp4");
        QFile file(input);
        file.open(QIODevice::WriteOnly);
        file.write("video");
        file.close();
        page = std::make_unique<VideoEditorPageController>(input, blocked, [this](const QString&, QObject* owner) {
            player = new FakeVideoPlayer(12s, owner);
            return player;
        });
        page->start();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return page->hasSlider() && page->editor().state().thumbnailsFinished; }, kEditorHangMs));
    }
    ~PageLogicTest() override
    {
        page.reset();
        s_env->useRealThumbnails();
    }

    TempHome home;
    QTemporaryDir dir;
    QString input;
    std::shared_ptr<VideoEditorPageController::BlockedFlag> blocked
        = std::make_shared<VideoEditorPageController::BlockedFlag>(false);
    FakeVideoPlayer* player = nullptr;
    std::unique_ptr<VideoEditorPageController> page;
    static inline QTemporaryDir* s_root = nullptr;
    static inline TrimEditorEnvironment* s_env = nullptr;
};

TEST_F(PageLogicTest, TimeTextShowsTheRangeOrWhatRemains)
{
    page->editor().setSelectedLeftDuration(2s);
    page->editor().setSelectedRightDuration(9s);
    page->editor().setCurrentVideoDuration(12s);
    EXPECT_EQ(page->timeText(), QStringLiteral("00:07 / 00:07"));
    page->editor().setCurrentVideoDuration(1s);
    EXPECT_EQ(page->timeText(), QStringLiteral("00:00 / 00:07"));
    page->editor().setCurrentVideoDuration(5500ms);
    EXPECT_EQ(page->timeText(), QStringLiteral("00:03 / 00:07"));
    page->switchMode(EditorMode::erase);
    EXPECT_EQ(page->timeText(), QStringLiteral("- -:- - / 00:05"));
}

TEST_F(PageLogicTest, PlaybackStopsAtTheRangeEndAndReturnsToItsStart)
{
    page->editor().setSelectedLeftDuration(2s);
    page->editor().setSelectedRightDuration(6s);
    page->pressPlay();
    ASSERT_TRUE(player->isPlaying());
    player->advanceTo(4s);
    EXPECT_EQ(page->editor().state().currentVideoDuration, 4s);
    player->advanceTo(6s);
    EXPECT_FALSE(player->isPlaying());
    // The return to the range's start comes after the player has settled, not at once.
    EXPECT_EQ(page->editor().state().currentVideoDuration, 6s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->editor().state().currentVideoDuration == 2s; }, kEditorHangMs));
    EXPECT_EQ(player->seeks.last(), 2s);
}

TEST_F(PageLogicTest, BlockedFlagPausesButNeverResumes)
{
    page->pressPlay();
    blocked->setValue(true);
    EXPECT_FALSE(player->isPlaying());
    page->pressPlay();
    blocked->setValue(false);
    EXPECT_TRUE(player->isPlaying());
    // The caller disposes its flag once the editor has returned.
    blocked->dispose();
}

TEST_F(PageLogicTest, SaveWaitsForAnEditAndCancelAtOnceDeletesNothing)
{
    EXPECT_FALSE(page->canSave());
    EXPECT_TRUE(page->canCancel());
    std::optional<std::optional<QString>> closed;
    QObject::connect(page.get(), &VideoEditorPageController::closeRequested,
        [&](std::optional<QString> result) { closed = result; });
    page->save();
    EXPECT_FALSE(closed);
    page->cancel();
    ASSERT_TRUE(closed);
    EXPECT_FALSE(*closed);
    EXPECT_TRUE(QFile::exists(input));
}

TEST_F(PageLogicTest, CancelWaitsForTheNewVideosThumbnailsAfterAnEdit)
{
    VideoThumbnail::setInstance(std::make_shared<SlowThumbnails>());
    const QString edited = dir.filePath("tempFile1.mp4");
    QFile::copy(input, edited);
    page->editor().addVideoFile(edited);
    page->editor().loadVideoThumbnails(8, 10s, edited);
    EXPECT_FALSE(page->canCancel());
    EXPECT_TRUE(page->canSave());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->editor().state().byteList.size() == 4; }, kEditorHangMs));
    EXPECT_FALSE(page->canCancel());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->canCancel(); }, kEditorHangMs));
    EXPECT_EQ(page->editor().state().byteList.size(), 8);
}

// Undo pressed while an edit is being set up (its disk check still running) is refused by the
// history, and the page must not stay in its undoing state: Undo works again after the edit.
TEST_F(PageLogicTest, AnUndoRefusedWhileAnEditIsSetUpLeavesUndoAvailable)
{
    const QString edited = dir.filePath("tempFile1.mp4");
    QFile::copy(input, edited);
    page->editor().addVideoFile(edited);
    page->editor().loadVideoThumbnails(8, 10s, edited);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->editor().state().canUndo(); }, kEditorHangMs));

    page->editor().setSelectedLeftDuration(2s);
    page->editor().setSelectedRightDuration(6s);
    s_env->storage->answerLater = true;
    int ended = 0;
    page->editor().trimVideo([&] { ++ended; }, [&](const QString&) { ++ended; }, [&](const QString&) { ++ended; });
    ASSERT_FALSE(page->editor().state().isLoading);
    page->undo();
    EXPECT_FALSE(page->editor().state().isUndoing);
    EXPECT_EQ(page->editor().state().tempFilePaths, QStringList { edited });

    // The "video" is no video, so the edit fails; the history is as it was and Undo takes it back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended > 0; }, kEditorHangMs));
    s_env->storage->answerLater = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->editor().state().canUndo(); }, kEditorHangMs));
    page->undo();
    EXPECT_TRUE(page->editor().state().tempFilePaths.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->editor().state().isUndoing; }, kEditorHangMs));
}

TEST_F(PageLogicTest, WindowLeftDuringARunCancelsItAndSaysSoOnReturn)
{
    QStringList snacks;
    QObject::connect(
        page.get(), &VideoEditorPageController::snackbarRequested, [&](const QString& text) { snacks << text; });
    // Not loading: leaving the window changes nothing.
    page->didChangeAppLifecycleState(vandrel::engine::AppLifecycleState::inactive);
    page->didChangeAppLifecycleState(vandrel::engine::AppLifecycleState::resumed);
    EXPECT_TRUE(snacks.isEmpty());

    // A run that never ends on its own, so only the cancel can end it.
    bool cancelled = false;
    page->editor().ffmpegExecute(
        { "-re", "-f", "lavfi", "-i", "testsrc2", "-f", "null", "-" }, [&] { cancelled = true; }, [](const QString&) {},
        [] {});
    ASSERT_TRUE(page->editor().state().isLoading);
    // The processing dialog shows how far FFmpeg has come.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto& statistics = page->editor().state().ffmpegStatistics;
            return statistics && statistics->videoFrameNumber > 0;
        },
        kEditorHangMs));
    page->didChangeAppLifecycleState(vandrel::engine::AppLifecycleState::inactive);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cancelled; }, kEditorHangMs));
    EXPECT_FALSE(page->editor().state().isLoading);
    EXPECT_FALSE(page->editor().state().ffmpegStatistics);
    page->didChangeAppLifecycleState(vandrel::engine::AppLifecycleState::resumed);
    EXPECT_EQ(snacks, QStringList { QStringLiteral("The previous video processing has been cancelled.") });
    EXPECT_FALSE(page->editor().state().cancelMessage);
}

} // namespace
