// The thumbnail strip on the editor's real processor and FFmpeg: the right frames, in order, each
// shown as it comes, and a strip that goes away stops its FFmpeg.
#include "app/timeline_editor/ffmpeg_media_processor_windows.h"
#include "app/timeline_editor/thumbnail_strip_state.h"
#include "tests/app/timeline_editor/editor_test_env.h"
#include "tests/support/frame_numbered_clip.h"
#include "tests/support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

using namespace vandrel;
using namespace vandrel::timeline_editor;

namespace {

// Ids of live processes whose command line mentions the text (a zombie has none).
QList<qint64> processesMentioning(const QString& text)
{
    QList<qint64> found;
    for (const auto& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile cmdline("/proc/" + pid + "/cmdline");
        if (cmdline.open(QIODevice::ReadOnly)
            && QString::fromUtf8(cmdline.readAll().replace('\0', ' ')).contains(text)) {
            found << pid.toLongLong();
        }
    }
    return found;
}

class ThumbnailStripOnFFmpeg : public testing::Test {
protected:
    test_support::TempHome m_home;
    FFmpegMediaProcessorWindows m_processor { test_support::editorFFmpegLocation(m_home.path()) };
    services::ValueNotifier<VideoTimeline> m_timeline { VideoTimeline {} };
};

TEST_F(ThumbnailStripOnFFmpeg, ShowsTheFrameOfEveryFiveSecondsInOrderAsEachComes)
{
    const QString clip = QDir(m_home.path()).filePath(QStringLiteral("numbered clip.mp4"));
    test_support::makeFrameNumberedClip(clip, 21.0, QSize(640, 360));
    const VideoEntity step(clip);
    ThumbnailStripState strip(m_timeline, m_processor, step);
    QList<int> shown;
    QObject::connect(&strip, &ThumbnailStripState::changed, &strip, [&] {
        if (shown.isEmpty() || shown.last() != strip.thumbnailPaths().size()) {
            shown << int(strip.thumbnailPaths().size());
        }
    });
    m_timeline.setValue(VideoTimeline { fromMilliseconds(21000), 4, 48 });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !strip.isExtracting(); }, 120000));
    // One more each time, never several at once after a wait.
    EXPECT_EQ(shown, (QList<int> { 0, 1, 2, 3, 4, 5 }));
    ASSERT_EQ(step.thumbnails(), strip.thumbnailPaths());
    QList<int> frames;
    for (const auto& path : strip.thumbnailPaths()) {
        frames << test_support::readFrameNumbers(path).value(0, -2);
    }
    EXPECT_EQ(frames, (QList<int> { 0, 150, 300, 450, 600 }));
}

TEST_F(ThumbnailStripOnFFmpeg, AStripThatGoesAwayEndsItsFFmpeg)
{
    // A video that never delivers a byte: FFmpeg waits on it for as long as it lives.
    const QString video = QDir(m_home.path()).filePath(QStringLiteral("never ready.mp4"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(video).constData(), 0600), 0);
    auto strip = std::make_unique<ThumbnailStripState>(m_timeline, m_processor, VideoEntity(video));
    m_timeline.setValue(VideoTimeline { fromMilliseconds(60000), 4, 48 });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !processesMentioning(video).isEmpty(); }, 60000));
    strip.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_processor.activeOperations() == 0; }, 10000));
    EXPECT_TRUE(processesMentioning(video).isEmpty());
    for (const auto pid : processesMentioning(video)) {
        ::kill(pid_t(pid), SIGKILL);
    }
}

} // namespace
