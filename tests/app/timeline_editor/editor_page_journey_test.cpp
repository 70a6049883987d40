// The editor page on a real navigator, real player and real FFmpeg, driven as a user would, with
// this test standing in for the create page that opens it and takes its result.

#include "app/services/config/app_config.h"
#include "app/services/localization/localization.h"
#include "app/services/locator/service_locator.h"
#include "app/services/media/ffmpeg_media_processor_windows.h"
#include "app/services/video/video_entity.h"
#include "app/services/video/video_thumbnail_desktop.h"
#include "app/timeline_editor/ffmpeg_media_processor_windows.h"
#include "app/timeline_editor/preference_local_storage.h"
#include "app/timeline_editor/synchronized_video_timeline.h"
#include "app/timeline_editor/thumbnail_strip_state.h"
#include "app/timeline_editor/vandrel_capture_video_editor.h"
#include "app/timeline_editor/video_editor_page.h"
#include "app/timeline_editor/video_editor_page_state.h"
#include "app/timeline_editor/video_thumbnail_bar.h"
#include "app/timeline_editor/video_timeline_bar.h"
#include "platform/engine/navigation/navigator.h"
#include "platform/plugins/frame_extraction/ffmpeg_frame_extractor.h"
#include "tests/app/timeline_editor/editor_test_env.h"
#include "tests/support/await_task.h"
#include "tests/support/frame_numbered_clip.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_bound.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantAnimation>
#include <gtest/gtest.h>

#include <cstdlib>

using vandrel::test_support::awaitTask;

using namespace vandrel;
using namespace vandrel::timeline_editor;
using namespace vandrel::test_support;
using namespace std::chrono_literals;

namespace {

constexpr qint64 kMiB = 1024 * 1024;
// What only a hang reaches.

// Passes every command to the real processor and notes, at each progress report, the frame count
// the processing dialog shows.
class WatchedProcessor : public MediaProcessor {
public:
    WatchedProcessor(MediaProcessor& real, engine::Navigator& navigator)
        : m_real(real)
        , m_navigator(navigator)
    {
    }
    QCoro::Task<MediaResult> edgeCut(bool keepTail, Progress progress, QString input, double seconds) override
    {
        co_return co_await m_real.edgeCut(keepTail, watch(progress), input, seconds);
    }
    QCoro::Task<MediaResult> middleCut(Progress progress, QString input, double end, double start) override
    {
        co_return co_await m_real.middleCut(watch(progress), input, end, start);
    }
    QCoro::Task<MediaResult> extractThumbnail(int width, QString input, double seconds) override
    {
        co_return co_await m_real.extractThumbnail(width, input, seconds);
    }
    // The strip's own way, one FFmpeg run for all of them, as the application makes them.
    QCoro::Task<void> extractThumbnails(int width, QString input, double interval, int count,
        std::function<void(int, MediaResult)> onThumbnail, std::shared_ptr<platform::CancelToken> token) override
    {
        co_await m_real.extractThumbnails(width, input, interval, count, std::move(onThumbnail), std::move(token));
    }
    void cancel() override { m_real.cancel(); }

    QList<int> shownFrames;

private:
    Progress watch(Progress progress)
    {
        return [this, progress](int frame) {
            progress(frame);
            if (auto* label = m_navigator.findChild<QLabel*>("ffmpeg_loading_dialog__frames")) {
                shownFrames << label->text().toInt();
            }
        };
    }

    MediaProcessor& m_real;
    engine::Navigator& m_navigator;
};

} // namespace

class EditorPageJourney : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_root = new QTemporaryDir;
        s_processor = new FFmpegMediaProcessorWindows(editorFFmpegLocation(s_root->path()));
        s_clip = s_root->filePath("numbered clip.mp4");
        makeFrameNumberedClip(s_clip, 12.0);
        const auto source = qEnvironmentVariable("VANDREL_SOURCE_DIR");
        services::Localization::instance().initialize({ services::AppConfig::supportedLocales(),
            { source + "/assets/translations", source + "/assets/timeline_editor/translations" },
            services::AppLocale { "en", {} }, services::AppLocale { "en", {} }, QString() });
    }
    static void TearDownTestSuite()
    {
        delete s_processor;
        delete s_root;
    }

    EditorPageJourney()
        : m_watched(*s_processor, m_navigator)
        , m_storage(m_home.path() + "/prefs.json")
    {
        m_navigator.resize(960, 540);
        m_navigator.pushRoute(new QWidget);
        m_navigator.show();
    }

    // As the application goes on after a test: the editor's route ends, whoever awaits it hears
    // so, and the work the page started and stopped when it closed has ended.
    void TearDown() override
    {
        if (m_opened && !m_routeEnded) {
            m_navigator.clearAndShowRoute(new QWidget);
        }
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return (!m_opened || m_routeEnded) && s_processor->activeOperations() == 0; }, kHangMs));
    }

    // Opens the editor as the create page does and waits until its video is ready.
    QCoro::Task<std::optional<VideoEditorResult>> openEditor(const QString& clip = s_clip)
    {
        VideoEditorPage::Options options;
        options.processor = &m_watched;
        options.freeBytes = [this]() -> QCoro::Task<qint64> { co_return m_freeBytes; };
        options.storage = &m_storage;
        m_page = new VideoEditorPage(clip, options);
        m_opened = true;
        auto task = awaitRoute(VandrelCaptureVideoEditor::open(m_navigator, new VandrelCaptureVideoEditor(m_page)));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                auto* play = m_navigator.findChild<QAbstractButton*>("video_control_bar__play_button");
                return play != nullptr && play->isEnabled();
            },
            kHangMs));
        return task;
    }

    // The editor's result, noting when the route has ended (a test need not await it).
    QCoro::Task<std::optional<VideoEditorResult>> awaitRoute(QCoro::Task<std::optional<VideoEditorResult>> route)
    {
        auto result = co_await std::move(route);
        m_routeEnded = true;
        co_return result;
    }

    template <typename T = QAbstractButton> T* control(const QString& name)
    {
        auto* widget = m_navigator.findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }

    void click(const QString& name)
    {
        auto* button = control(name);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << name.toStdString();
        button->click();
    }

    // Drags the ruler so the playhead lands on the time (48 px a second at the start zoom).
    void dragTo(Duration position)
    {
        auto* ruler = m_page->timelineView()->ruler();
        const double from = m_page->state().timelineNotifier().value().millisecondsToScrollOffset(
            wholeMilliseconds(m_page->state().positionNotifier().value()));
        const double to
            = m_page->state().timelineNotifier().value().millisecondsToScrollOffset(wholeMilliseconds(position));
        const QPoint start(ruler->width() / 2, 10);
        QTest::mousePress(ruler, Qt::LeftButton, {}, start);
        QTest::mouseMove(ruler, start - QPoint(int((to - from) / 2), 0));
        QTest::mouseMove(ruler, start - QPoint(int(to - from), 0));
        QTest::mouseRelease(ruler, Qt::LeftButton, {}, start - QPoint(int(to - from), 0));
        // A pixel is about 21 ms at this zoom; the player has taken the playhead's position.
        const auto near = [&](Duration at) { return std::abs(wholeMilliseconds(at - position)) <= 100; };
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return near(m_page->state().positionNotifier().value()) && near(m_page->state().player()->position());
            },
            kHangMs));
    }

    // Taps the strip under the playhead, selecting the clip there, and waits for the menu.
    void tapStripAtPlayhead()
    {
        auto* strip = m_page->timelineView()->strip();
        QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(strip->width() / 2 + 2, VideoThumbnailBar::kTop + 30));
        auto* animation = m_page->findChild<QVariantAnimation*>();
        EXPECT_TRUE(QTest::qWaitFor([&] { return animation->state() == QAbstractAnimation::Stopped; }, kHangMs));
    }

    TempHome m_home;
    engine::Navigator m_navigator;
    WatchedProcessor m_watched;
    PreferenceLocalStorage m_storage;
    qint64 m_freeBytes = 100'000 * kMiB;
    VideoEditorPage* m_page = nullptr;
    bool m_opened = false;
    bool m_routeEnded = false;

    static QTemporaryDir* s_root;
    static FFmpegMediaProcessorWindows* s_processor;
    static QString s_clip;
};

QTemporaryDir* EditorPageJourney::s_root = nullptr;
FFmpegMediaProcessorWindows* EditorPageJourney::s_processor = nullptr;
QString EditorPageJourney::s_clip;

TEST_F(EditorPageJourney, SplitDeleteAndSaveHandsTheCutBackToTheCreatePage)
{
    auto result = openEditor();
    // The back action leaves the editor open.
    m_navigator.handleBackAction();
    EXPECT_EQ(m_navigator.routeCount(), 2);

    tapStripAtPlayhead();
    EXPECT_EQ(m_page->state().videoEntity().selectIndex(), 0);
    dragTo(3s);
    click("editor__video_editing_menu__split_button");
    dragTo(6s);
    tapStripAtPlayhead();
    click("editor__video_editing_menu__split_button");
    ASSERT_EQ(m_page->state().videoEntity().splitPoints(), (QList<Duration> { 3s, 6s }));
    tapStripAtPlayhead();
    dragTo(4500ms);
    tapStripAtPlayhead();
    ASSERT_EQ(m_page->state().videoEntity().selectIndex(), 1);

    click("editor__video_editing_menu__delete_button");
    EXPECT_TRUE(m_navigator.overlayExists("ffmpeg_loading_dialog"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_page->state().videoEntity().file() != s_clip; }, kHangMs));
    EXPECT_FALSE(m_navigator.overlayExists("ffmpeg_loading_dialog"));
    ASSERT_FALSE(m_watched.shownFrames.isEmpty());
    EXPECT_GT(m_watched.shownFrames.last(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_page->state().isPlayerReady(); }, kHangMs));

    click("editor__save_button");
    const auto saved = awaitTask(std::move(result), "result");
    ASSERT_TRUE(saved);
    ASSERT_TRUE(saved->file);
    EXPECT_NE(*saved->file, s_clip);
    const auto runs = runsOf(readFrameNumbers(*saved->file));
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].first, 0);
    EXPECT_NEAR(runs[0].last, 89, 30);
    EXPECT_NEAR(runs[1].first, 180, 30);
    EXPECT_EQ(runs[1].last, 359);

    // As the create page does: a new entry with the edited file and its own thumbnails.
    auto entry = std::make_shared<services::VideoEntity>(true, *saved->file,
        services::VideoEntity::Services {
            std::make_shared<services::FFmpegMediaProcessorWindows>(editorFFmpegLocation(s_root->path())), nullptr,
            std::make_shared<services::VideoThumbnailDesktop>(std::make_shared<platform::FFmpegFrameExtractor>(
                QStringLiteral("ffmpeg"), QStringLiteral("ffprobe"))) });
    awaitTask(entry->createThumbnails(), "createThumbnails");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto& thumbnails = entry->info().value().thumbnails();
            return thumbnails && thumbnails->size() == services::VideoEntity::numberOfThumbnails;
        },
        kHangMs));
    EXPECT_NEAR(*entry->info().value().duration(), runs[0].count() / 30.0 + runs[1].count() / 30.0, 0.2);
    EXPECT_TRUE(QFile::exists(s_clip));
}

TEST_F(EditorPageJourney, CancellingTheProcessingDialogLeavesThePageAsItWas)
{
    auto result = openEditor();
    tapStripAtPlayhead();
    dragTo(4s);
    click("editor__video_editing_menu__split_button");
    const auto before = m_page->state().videoEntity().splitPoints();
    click("editor__video_editing_menu__delete_button");
    ASSERT_TRUE(m_navigator.overlayExists("ffmpeg_loading_dialog"));
    click("ffmpeg_loading_dialog__cancel_button");
    EXPECT_FALSE(m_navigator.overlayExists("ffmpeg_loading_dialog"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_page->state().isProcessing(); }, kHangMs));
    EXPECT_EQ(m_page->state().videoEntity().file(), s_clip);
    EXPECT_EQ(m_page->state().videoEntity().splitPoints(), before);
    EXPECT_EQ(m_navigator.findChild<QWidget*>("message_dialog"), nullptr);
    EXPECT_TRUE(filesInTempFolder(m_home.path()).filter(".mp4").isEmpty());

    // Cancel after edits asks first; "No" keeps the editor, "Yes" leaves it with nothing.
    click("editor__cancel_button");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_navigator.findChild<QWidget*>("message_dialog") != nullptr; }, kHangMs));
    click("message_dialog__cancel_button");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_navigator.findChild<QWidget*>("message_dialog") == nullptr; }, kHangMs));
    EXPECT_EQ(m_navigator.routeCount(), 2);
    click("editor__cancel_button");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_navigator.findChild<QWidget*>("message_dialog") != nullptr; }, kHangMs));
    click("message_dialog__ok_button");
    EXPECT_EQ(awaitTask(std::move(result), "result"), std::nullopt);
}

TEST_F(EditorPageJourney, LowFreeSpaceShowsError700AndTheEditorStays)
{
    m_freeBytes = 100 * kMiB;
    auto result = openEditor();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_navigator.findChild<QWidget*>("message_dialog") != nullptr; }, kHangMs));
    EXPECT_EQ(control<QLabel>("message_dialog__title")->text(), QStringLiteral("Error 700"));
    EXPECT_EQ(control<QLabel>("message_dialog__message")->text(),
        services::translate(QStringLiteral("error_700_not_enough_disk_space")));
    click("message_dialog__ok_button");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_navigator.findChild<QWidget*>("message_dialog") == nullptr; }, kHangMs));
    EXPECT_EQ(m_navigator.routeCount(), 2);
    click("editor__cancel_button");
    EXPECT_EQ(awaitTask(std::move(result), "result"), std::nullopt);
}

// The editing menu's animation shrinks and grows the video box; at every step the picture stays
// whole inside it, as large as fits and centred. Another clip tapped while the menu is open leaves
// the menu where it is.
TEST_F(EditorPageJourney, ThePictureStaysFittedAndCentredWhileTheMenuOpensAndCloses)
{
    auto result = openEditor();
    auto* box = control<QWidget>("video_editor_page__video");
    auto* menu = control<QWidget>("video_editing_menu");
    auto* animation = m_page->findChild<QVariantAnimation*>();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(animation, nullptr);

    QSet<int> boxHeights;
    QStringList faults;
    // Called between event batches: whatever the layout did last, the picture must already follow.
    const auto pictureFits = [&] {
        auto* picture = m_page->state().player()->view();
        const QRect r = picture->geometry();
        const QSize b = box->size();
        boxHeights.insert(b.height());
        const bool inside = QRect(QPoint(), b).contains(r);
        const bool centred = std::abs(r.left() - (b.width() - 1 - r.right())) <= 1
            && std::abs(r.top() - (b.height() - 1 - r.bottom())) <= 1;
        const bool fitted = r.width() >= b.width() - 1 || r.height() >= b.height() - 1;
        if (!(inside && centred && fitted)) {
            faults << QStringLiteral("box %1x%2, picture %3,%4 %5x%6")
                          .arg(b.width())
                          .arg(b.height())
                          .arg(r.x())
                          .arg(r.y())
                          .arg(r.width())
                          .arg(r.height());
        }
    };
    const auto settles = [&](int menuHeight) {
        return QTest::qWaitFor(
            [&] {
                pictureFits();
                return animation->state() == QAbstractAnimation::Stopped && menu->height() == menuHeight
                    && box->height() + menu->height() > 0;
            },
            60000);
    };
    pictureFits();
    const int closedHeight = box->height();

    tapStripAtPlayhead();
    ASSERT_TRUE(settles(100));
    const int openHeight = box->height();
    EXPECT_LT(openHeight, closedHeight);

    // A second clip, tapped while the menu is open: the menu stays open, nothing moves.
    dragTo(4s);
    click("editor__video_editing_menu__split_button");
    ASSERT_EQ(animation->state(), QAbstractAnimation::Stopped);
    ASSERT_EQ(menu->height(), 100);
    QSignalSpy steps(animation, &QVariantAnimation::valueChanged);
    // A second into the clip right of the playhead (48 px a second at the start zoom).
    auto* strip = m_page->timelineView()->strip();
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(strip->width() / 2 + 48, VideoThumbnailBar::kTop + 30));
    EXPECT_EQ(m_page->state().videoEntity().selectIndex(), 1);
    EXPECT_EQ(animation->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(steps.count(), 0);
    EXPECT_EQ(menu->height(), 100);

    click("video_editing_menu__unselect_button");
    ASSERT_TRUE(settles(0));
    EXPECT_GT(box->height(), openHeight);
    EXPECT_GE(boxHeights.size(), 2);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
}

// Folded away, the editing menu's buttons are out of sight, and Tab passes them by; open, a
// keyboard user reaches them.
TEST_F(EditorPageJourney, TabReachesTheEditingMenuOnlyWhileItIsOpen)
{
    auto result = openEditor();
    QApplication::setActiveWindow(&m_navigator);
    auto* play = control("video_control_bar__play_button");
    ASSERT_NE(play, nullptr);
    // Round the whole cycle from the play button, back to it.
    const auto tabStops = [&] {
        play->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return play->hasFocus(); }, kHangMs));
        QStringList stops;
        for (int press = 0; press < 50; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (QApplication::focusWidget() == play) {
                break;
            }
            stops << QApplication::focusWidget()->objectName();
        }
        return stops;
    };
    const QString unselect = QStringLiteral("video_editing_menu__unselect_button");

    EXPECT_FALSE(tabStops().contains(unselect)) << "while the menu is folded";
    tapStripAtPlayhead();
    const auto open = tabStops();
    EXPECT_TRUE(open.contains(unselect)) << qPrintable(open.join(QLatin1Char(' ')));
    click(unselect);
    auto* animation = m_page->findChild<QVariantAnimation*>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return animation->state() == QAbstractAnimation::Stopped; }, kHangMs));
    EXPECT_FALSE(tabStops().contains(unselect)) << "once the menu has folded again";
}

// Every control a user can press tells a screen reader what it is, under the same name tests use.
TEST_F(EditorPageJourney, EveryPressableControlCarriesALabel)
{
    auto result = openEditor();
    // The editing menu's buttons as well.
    tapStripAtPlayhead();
    QStringList unnamed;
    for (auto* button : m_page->findChildren<QAbstractButton*>()) {
        if (button->accessibleName().isEmpty() || button->accessibleName() != button->objectName()) {
            unnamed << button->objectName() + QLatin1Char('|') + button->text();
        }
    }
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QStringLiteral(", ")).toStdString();
}

// On a wide window the thumbnails begin under the middle of the strip, not at its left edge; the
// first-run hint points at them.
TEST_F(EditorPageJourney, TheFirstRunHintPointsAtTheThumbnailsOnAWideWindow)
{
    m_navigator.resize(1920, 1080);
    auto result = openEditor();
    auto* tooltip = control<QWidget>("user_onboarding_tooltip");
    ASSERT_NE(tooltip, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tooltip->isVisible(); }, kHangMs));

    auto* strip = m_page->timelineView()->strip();
    const auto& timeline = m_page->state().timelineNotifier().value();
    const QPoint origin = strip->mapTo(m_page, QPoint());
    const double first = origin.x() + std::max(0.0, strip->xOf(0));
    const double last = origin.x()
        + std::min(double(strip->width()),
            strip->xOf(timeline.millisecondsToScrollOffset(wholeMilliseconds(timeline.videoDuration))));
    ASSERT_GT(last - first, 100);
    const QRect bubble = tooltip->geometry();
    // The arrow sits under the bubble's middle.
    const int arrow = bubble.x() + bubble.width() / 2;
    EXPECT_GE(arrow, first) << "thumbnails from " << first << " to " << last;
    EXPECT_LE(arrow, last) << "thumbnails from " << first << " to " << last;
    EXPECT_LE(bubble.bottom(), origin.y() + VideoThumbnailBar::kTop);
}

// A widget of the page that asks the page state, as the zoom indicator and the strips do, when it
// is destroyed.
class StateReader : public QWidget {
public:
    StateReader(VideoEditorPageState& state, bool& stateWasThere)
        : m_state(&state)
        , m_stateWasThere(stateWasThere)
    {
    }
    ~StateReader() override { m_stateWasThere = !m_state.isNull(); }

private:
    QPointer<VideoEditorPageState> m_state;
    bool& m_stateWasThere;
};

// Closing the page: every widget on it may still read the page state while it goes, so the state
// is the last thing of the page to be destroyed (Qt alone destroys children in the order they
// were made, the state first).
TEST_F(EditorPageJourney, ThePageStateOutlivesEveryWidgetOnClose)
{
    auto result = openEditor();
    bool stateWasThere = false;
    auto* reader = new StateReader(m_page->state(), stateWasThere);
    reader->setParent(m_page);
    QPointer<VideoEditorPage> page(m_page);

    click("editor__cancel_button");
    EXPECT_EQ(awaitTask(std::move(result), "result"), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.isNull(); }, kHangMs));
    EXPECT_TRUE(stateWasThere);
}

// Cancel while the strip's thumbnails are still being made: by the time the page is gone, so is
// the FFmpeg that made them, killed and waited for.
TEST_F(EditorPageJourney, ClosingWhileThumbnailsAreMadeLeavesNoFFmpegRunning)
{
    // Long enough that FFmpeg is still at it when Cancel is pressed.
    const auto clip = s_root->filePath("long clip.mp4");
    if (!QFile::exists(clip)) {
        makeFrameNumberedClip(clip, 120.0, QSize(640, 360));
    }
    auto result = openEditor(clip);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !childProcessesNamed("ffmpeg").isEmpty(); }, kHangMs));
    ASSERT_TRUE(m_page->strip().isExtracting());

    std::optional<QList<qint64>> leftAtClose;
    QObject::connect(m_page, &QObject::destroyed, [&] { leftAtClose = childProcessesNamed("ffmpeg"); });
    click("editor__cancel_button");
    EXPECT_EQ(awaitTask(std::move(result), "result"), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return leftAtClose.has_value(); }, kHangMs));
    EXPECT_EQ(*leftAtClose, QList<qint64> {});
}
