// The preview player with real video files made by FFmpeg: it pauses as soon as it is not entirely
// visible and stays paused, and a new path releases the old player before the new one loads.

#include "app/views/common/video_view.h"
#include "app/views/common/visibility_detector.h"
#include "tests/support/wait_bound.h"

#include <QDir>
#include <QMediaPlayer>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using vandrel::screens::VideoView;
using vandrel::screens::VisibilityDetector;
using vandrel::test_support::kHangMs;

namespace {

// What only a hang reaches.

QString makeClip(const QTemporaryDir& dir, const QString& name, const QString& size)
{
    // Runs ffmpeg to write a six-second, 25 fps test pattern of the given size. It returns an
    // empty string if ffmpeg does not finish within 30 s or exits non-zero, and SetUp turns that
    // empty string into a failed assertion.
    const QString path = QDir(dir.path()).filePath(name);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
        { "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=25", "-t", "6", "-pix_fmt",
            "yuv420p", path });
    if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0) {
        return {};
    }
    return path;
}

class VideoViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        wide = makeClip(dir, QStringLiteral("wide clip.mp4"), QStringLiteral("320x180"));
        square = makeClip(dir, QStringLiteral("square.mp4"), QStringLiteral("200x200"));
        ASSERT_FALSE(wide.isEmpty());
        ASSERT_FALSE(square.isEmpty());

        // The viewport is 480 x 270 with no scroll bars and no frame, and the content is 480 x
        // 540. The view fills the top half of the content, so a vertical scroll of 135 pushes half
        // of the view out of sight.
        scroll.resize(480, 270);
        scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll.setFrameShape(QFrame::NoFrame);
        auto* content = new QWidget;
        content->setFixedSize(480, 540);
        // The view is parented to the content, and setWidget hands the content to the scroll area,
        // so the fixture keeps only a raw pointer.
        view = new VideoView(wide, content);
        view->setGeometry(0, 0, 480, 270);
        scroll.setWidget(content);
        scroll.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&scroll));
    }

    QTemporaryDir dir;
    QString wide;
    QString square;
    QScrollArea scroll;
    VideoView* view = nullptr;
};

TEST_F(VideoViewTest, PausesWhenHalfCoveredAndDoesNotResumeByItself)
{
    // The player is read only after loading has finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isLoading(); }, kHangMs));
    auto* player = view->player();
    player->play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->playbackState() == QMediaPlayer::PlayingState; }, kHangMs));

    // 135 of the view's 270 px are scrolled away, so it is half visible and must pause.
    scroll.verticalScrollBar()->setValue(135);
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->playbackState() == QMediaPlayer::PausedState; }, kHangMs));

    auto* detector = view->findChild<VisibilityDetector*>();
    ASSERT_NE(detector, nullptr);
    // The check for the paused state waits until the detector has reported full visibility (1.0),
    // so it runs after the report and not before it.
    QSignalSpy reports(detector, &VisibilityDetector::visibilityChanged);
    scroll.verticalScrollBar()->setValue(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.isEmpty() && reports.last().at(0).toDouble() == 1.0; }, kHangMs));
    EXPECT_EQ(player->playbackState(), QMediaPlayer::PausedState);
}

// Before anyone presses Play, the preview shows the video's first picture, not a black box.
TEST_F(VideoViewTest, ShowsTheFirstFrameBeforePlay)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isLoading(); }, kHangMs));
    auto* frames = view->findChild<QWidget*>(QStringLiteral("video_view__frames"));
    ASSERT_NE(frames, nullptr);
    // Samples every eighth pixel in each direction and accepts any pixel whose gray level is above
    // 32, so an all-black frame fails.
    const auto showsPicture = [&] {
        const QImage image = frames->grab().toImage();
        for (int y = 0; y < image.height(); y += 8) {
            for (int x = 0; x < image.width(); x += 8) {
                if (qGray(image.pixel(x, y)) > 32) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor(showsPicture, kHangMs));
    EXPECT_NE(view->player()->playbackState(), QMediaPlayer::PlayingState);
    // The first picture must appear without playback having moved the position.
    EXPECT_EQ(view->player()->position(), 0);
}

TEST_F(VideoViewTest, NewPathReleasesTheOldPlayerFirstAndLoadsUnderTheShimmer)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isLoading(); }, kHangMs));
    // The QPointer turns null once the old player is deleted. It is checked right after setPath,
    // so the release has to happen synchronously.
    QPointer<QMediaPlayer> old = view->player();

    view->setPath(square);
    EXPECT_TRUE(old.isNull());
    EXPECT_TRUE(view->isLoading());
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("video_view__loading"))->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isLoading(); }, kHangMs));
}

// The controls take the bottom 32 px of the 480 x 270 area; the picture keeps its own shape in
// the 480 x 238 above them instead of being stretched into it.
TEST_F(VideoViewTest, TheVideoKeepsItsShapeAboveTheControls)
{
    // The picture area is 480 x 238. For 16:9 the height is 238 and the width is 238 * 16 / 9 =
    // 423.1, so 423 px, and x = (480 - 423) / 2 = 28. The square clip is 238 x 238 at x = (480 -
    // 238) / 2 = 121.
    const struct {
        const char* name;
        QString* clip;
        QRect frames;
    } cases[] = {
        { "16:9", &wide, QRect(28, 0, 423, 238) },
        { "square", &square, QRect(121, 0, 238, 238) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->setPath(*c.clip);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isLoading(); }, kHangMs));
        auto* frames = view->findChild<QWidget*>(QStringLiteral("video_view__frames"));
        auto* controls = view->findChild<QWidget*>(QStringLiteral("video_view__controls"));
        ASSERT_NE(frames, nullptr);
        ASSERT_NE(controls, nullptr);
        // The player view still covers the whole 480 x 270, and the controls lie over its bottom
        // 32 px.
        EXPECT_EQ(view->playerView()->geometry(), QRect(0, 0, 480, 270));
        EXPECT_EQ(controls->geometry(), QRect(0, 238, 480, 32));
        // This polls, because the frames widget may take its final geometry only after loading has
        // ended.
        EXPECT_TRUE(QTest::qWaitFor([&] { return frames->geometry() == c.frames; }, kHangMs))
            << frames->geometry().x() << "," << frames->geometry().y() << " " << frames->width() << "x"
            << frames->height();
    }
}

TEST_F(VideoViewTest, FileThatCannotBeLoadedStaysInTheLoadingForm)
{
    // A file that holds text bytes under an .mp4 name.
    const QString broken = QDir(dir.path()).filePath(QStringLiteral("broken.mp4"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a video");
    file.close();
    view->setPath(broken);
    // The player is fetched after setPath, so it is the one trying the broken file.
    auto* player = view->player();
    // The player has given up on the file.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return player->mediaStatus() == QMediaPlayer::InvalidMedia || player->error() != QMediaPlayer::NoError; },
        kHangMs));
    // Loading never finishes, so the shimmer stays up and the player view stays hidden.
    EXPECT_TRUE(view->isLoading());
    EXPECT_FALSE(view->playerView()->isVisible());
}

} // namespace
