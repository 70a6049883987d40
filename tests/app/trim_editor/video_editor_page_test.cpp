// The trim editor page as the create page opens it, driven through its controls on real FFmpeg
// and a real player: handles dragged on the slider, keep and erase, undo, cancel and save, with
// the result coming back to the caller through the navigator.

#include "app/services/utility/path_utils.h"
#include "app/trim_editor/video_editor.h"
#include "app/trim_editor/video_editor_notifier.h"
#include "app/trim_editor/video_editor_page_desktop.h"
#include "platform/engine/navigation/navigator.h"
#include "tests/app/trim_editor/trim_editor_env.h"
#include "tests/support/frame_numbered_clip.h"
#include "tests/support/temp_home.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vandrel;
using namespace vandrel::trim_editor;
using namespace vandrel::test_support;
using namespace std::chrono_literals;

namespace {

// What only a hang reaches.
constexpr int kEditorHangMs = 240000;

constexpr double kSide = 32;
constexpr double kWidth = 724;

// Stands in for the create page: opens the editor for its entry and takes the saved file.
struct CreatePageStandIn {
    QString entry;
    bool returned = false;
    std::shared_ptr<services::ValueNotifier<bool>> ipBlocked = std::make_shared<services::ValueNotifier<bool>>(false);

    QCoro::Task<void> edit(engine::Navigator& navigator, VideoEditor* editor)
    {
        const auto result = co_await navigator.push<QString>(editor);
        if (result && *result != entry) {
            entry = *result;
        }
        ipBlocked->dispose();
        returned = true;
    }
};

class TrimEditorPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_root = new QTemporaryDir;
        s_env = new TrimEditorEnvironment(s_root->path());
        makeFrameNumberedClip(s_root->filePath("numbered clip.mp4"), 10);
    }
    static void TearDownTestSuite()
    {
        delete s_env;
        delete s_root;
    }

    void SetUp() override
    {
        s_env->storage->freeBytes = qint64(1) << 40;
        navigator.setFixedSize(960, 540);
        auto* home = new QWidget;
        navigator.pushRoute(home);
        navigator.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&navigator));
        createPage.entry = s_root->filePath("numbered clip.mp4");
        editor = new VideoEditor(createPage.entry, createPage.ipBlocked);
        createPage.edit(navigator, editor);
        ASSERT_TRUE(QTest::qWaitFor([&] { return slider() != nullptr && state().thumbnailsFinished; }, kEditorHangMs));
    }

    // As the application goes on after a test: the editor's route ends and the create page hears
    // so, rather than its coroutine waiting on a route the test left open.
    void TearDown() override
    {
        if (!createPage.returned) {
            navigator.clearAndShowRoute(new QWidget);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return createPage.returned; }, kEditorHangMs));
    }

    const VideoEditorState& state() const { return editor->page()->controller().editor().state(); }
    QWidget* slider() const { return editor->findChild<QWidget*>("ThumbnailSlider"); }
    template <typename T> T* control(const char* name) const { return editor->findChild<T*>(name); }
    static QString temp(const QString& name) { return QDir(services::PathUtils::getTempDirectory()).filePath(name); }

    // A drag on the slider from one strip position to another, in small steps like a hand.
    void drag(double from, double to)
    {
        QWidget* target = slider();
        const auto send = [target](QEvent::Type type, double x, Qt::MouseButtons buttons) {
            const QPointF local(x + kSide, 30);
            QMouseEvent event(type, local, target->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(target, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        const int steps = 10;
        for (int i = 1; i <= steps; ++i) {
            send(QEvent::MouseMove, from + (to - from) * i / steps, Qt::LeftButton);
        }
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    static double at(Duration position) { return double(position.count()) / 10'000'000.0 * kWidth; }

    void confirmAndWait(int historySize)
    {
        auto* confirm = control<QToolButton>("ConfirmButton");
        ASSERT_TRUE(QTest::qWaitFor([&] { return confirm->isEnabled(); }, kEditorHangMs));
        confirm->click();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return state().tempFilePaths.size() == historySize && state().thumbnailsFinished; }, kEditorHangMs));
        // The slider is reset for the new video.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !state().canTrim && !state().canErase; }, kEditorHangMs));
    }

    TempHome home;
    engine::Navigator navigator;
    CreatePageStandIn createPage;
    VideoEditor* editor = nullptr;
    static inline QTemporaryDir* s_root = nullptr;
    static inline TrimEditorEnvironment* s_env = nullptr;
};

TEST_F(TrimEditorPageTest, KeepEraseUndoThenSaveHandsTheFileToTheCaller)
{
    auto* save = control<QPushButton>("SaveButton");
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(state().byteList.size(), 8);
    EXPECT_EQ(state().selectedRightDuration, fromMilliseconds(probeDurationMs(createPage.entry)));

    // Keep 2 s to 8 s.
    drag(0, at(2s));
    drag(kWidth, at(8s) + 1);
    EXPECT_TRUE(control<QToolButton>("ConfirmButton")->isEnabled());
    confirmAndWait(1);
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(state().tempFilePaths, QStringList { temp("tempFile1.mp4") });
    auto runs = runsOf(readFrameNumbers(temp("tempFile1.mp4")));
    ASSERT_FALSE(runs.isEmpty());
    EXPECT_EQ(runs.first().first, 60);
    EXPECT_NEAR(runs.last().last, 239, 3);

    // Erase 1 s to 3 s of the kept 6 s: the erase mode starts from 2 px in the middle.
    control<QToolButton>("EraseModeButton")->click();
    EXPECT_FALSE(control<QToolButton>("ConfirmButton")->isEnabled());
    auto cancels = editor->findChildren<QToolButton*>("CancelButton");
    ASSERT_EQ(cancels.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancels.first()->isEnabled(); }, kEditorHangMs));
    cancels.first()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cancels.first()->isEnabled(); }, kEditorHangMs));
    drag(kWidth / 2 - 1, at(1s) * 10.0 / 6.0 + 1);
    drag(kWidth / 2 + 1, at(3s) * 10.0 / 6.0 + 1);
    confirmAndWait(2);
    runs = runsOf(readFrameNumbers(temp("tempFile2.mp4")));
    ASSERT_GE(runs.size(), 2);
    EXPECT_EQ(runs.first().first, 60);
    EXPECT_NEAR(runs.first().last, 89, 3);
    // The erase ends where the handle was dropped, a pixel past 3 s.
    EXPECT_NEAR(runs.at(1).first, 150, 3);

    // Undo: back to the kept range, and the erased video goes.
    control<QToolButton>("UndoButton")->click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return state().tempFilePaths.size() == 1 && !state().isUndoing; }, kEditorHangMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(temp("tempFile2.mp4")); }, kEditorHangMs));

    ASSERT_TRUE(QTest::qWaitFor([&] { return save->isEnabled(); }, kEditorHangMs));
    save->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return createPage.returned; }, kEditorHangMs));
    EXPECT_EQ(QFileInfo(createPage.entry).absolutePath(), QDir(home.documents()).filePath("VandrelCapture/result"));
    runs = runsOf(readFrameNumbers(createPage.entry));
    ASSERT_FALSE(runs.isEmpty());
    EXPECT_EQ(runs.first().first, 60);
    EXPECT_FALSE(QFile::exists(temp("tempFile1.mp4")));
    EXPECT_TRUE(QFile::exists(s_root->filePath("numbered clip.mp4")));
}

TEST_F(TrimEditorPageTest, CancelReturnsNothingAndDeletesTheEdits)
{
    drag(0, at(3s));
    confirmAndWait(1);
    ASSERT_TRUE(QFile::exists(temp("tempFile1.mp4")));
    control<QPushButton>("CancelButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return createPage.returned; }, kEditorHangMs));
    EXPECT_EQ(createPage.entry, s_root->filePath("numbered clip.mp4"));
    EXPECT_FALSE(QFile::exists(temp("tempFile1.mp4")));
    EXPECT_TRUE(QFile::exists(createPage.entry));
}

TEST_F(TrimEditorPageTest, AnErrorIsShownAndTheEditorStaysOpen)
{
    s_env->storage->freeBytes = 0;
    drag(0, at(3s));
    control<QToolButton>("ConfirmButton")->click();
    QWidget* dialog = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (dialog = editor->findChild<QWidget*>("editor_error_dialog")); }, kEditorHangMs));
    EXPECT_EQ(dialog->findChild<QLabel*>("editor_error_dialog__title")->text(), QStringLiteral("Error!"));
    EXPECT_EQ(dialog->findChild<QLabel*>("editor_error_dialog__message")->text(),
        QStringLiteral("Error Code: 700, Description: Insufficient storage space, please free up some storage."));
    // Until the selection changes, the same edit cannot be confirmed again.
    EXPECT_FALSE(control<QToolButton>("ConfirmButton")->isEnabled());

    // A click outside the box closes it; the editor is still there, with nothing edited.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return editor->findChild<QWidget*>("editor_error_dialog") == nullptr; }, kEditorHangMs));
    EXPECT_FALSE(createPage.returned);
    EXPECT_TRUE(state().tempFilePaths.isEmpty());
    drag(at(3s), at(2s));
    EXPECT_TRUE(control<QToolButton>("ConfirmButton")->isEnabled());
}

} // namespace
