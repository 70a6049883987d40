// The recorder's media processor on real FFmpeg: a concat run on paths with blanks and quotes,
// the return codes, and the missing-FFmpeg outcome.

#include "app/recorder/ffmpeg_media_processor_windows.h"
#include "app/recorder/recording_files.h"
#include "tests/support/media_fixtures.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vandrel::recorder;
using namespace vandrel::test_support;

namespace {

template <typename T> T await(QCoro::Task<T> task)
{
    std::optional<T> value;
    auto run = [&]() -> QCoro::Task<void> { value = co_await std::move(task); };
    auto running = run();
    EXPECT_TRUE(QTest::qWaitFor([&] { return value.has_value(); }, 120000));
    return std::move(*value);
}

} // namespace

TEST(RecorderMediaProcessorTest, ConcatOfPathsWithBlanksAndQuotesByCommandTextAndByArguments)
{
    QTemporaryDir root;
    const QString folder = QDir(root.path()).filePath(QStringLiteral("it's my folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString first = QDir(folder).filePath("one part.mp4");
    const QString second = QDir(folder).filePath("two.mp4");
    makeClip(first, 1);
    makeClip(second, 1);
    const QString list = QDir(folder).filePath("list.txt");
    {
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(RecordingFiles::concatList({ first, second }).toUtf8());
    }
    FFmpegMediaProcessorWindows processor(locationUnder(root.path()));

    // A command text keeps a blank inside double quotes (the "'" of the folder is inside them too).
    const QString byText = QDir(folder).filePath("by text.mp4");
    const auto session
        = await(processor.execute(QStringLiteral("-f concat -safe 0 -y -i \"%1\" -c copy \"%2\"").arg(list, byText)));
    EXPECT_EQ(session.getReturnCode(), 0);
    EXPECT_FALSE(session.getAllLogsAsString().has_value());
    EXPECT_EQ(streamsOf(byText), QStringList({ "video:h264", "audio:aac" }));

    const QString byArguments = QDir(folder).filePath("by \"arguments\".mp4");
    const QStringList arguments { "-f", "concat", "-safe", "0", "-y", "-i", list, "-c", "copy", byArguments };
    EXPECT_EQ(await(processor.executeArguments(arguments)).getReturnCode(), 0);
    EXPECT_TRUE(QFileInfo(byArguments).size() > 0);

    // An input FFmpeg cannot read at all is its failure code, never 0 nor the cancelled code.
    {
        QFile damaged(second);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("not a video");
    }
    const QStringList failing { "-y", "-i", second, "-c", "copy", QDir(folder).filePath("failed.mp4") };
    const auto failed = await(processor.executeArguments(failing));
    EXPECT_NE(failed.getReturnCode(), 0);
    EXPECT_NE(failed.getReturnCode(), FFmpegMediaProcessorWindows::kCancelled);
}

TEST(RecorderMediaProcessorTest, WithoutFFmpegNothingRunsAndTheSessionSaysWhy)
{
    QTemporaryDir root;
    FFmpegMediaProcessorWindows processor(locationUnder(root.path(), QDir(root.path()).filePath("missing.zip")));
    const auto session = await(processor.execute(QStringLiteral("-f concat -i \"a.txt\" -c copy \"b.mp4\"")));
    EXPECT_EQ(session.getReturnCode(), 1);
    EXPECT_EQ(session.getAllLogsAsString(), QStringLiteral("Missing FFmpeg component"));
}

TEST(RecordingFilesTest, AnMp4CutOffOverwrittenOrWithoutTracksIsNotComplete)
{
    QTemporaryDir root;
    const QString whole = QDir(root.path()).filePath("whole.mp4");
    makeClip(whole, 1);
    QFile source(whole);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    const QString noStreams = QDir(root.path()).filePath("no streams.mp4");
    runToEnd("ffmpeg", { "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x240", "-t", "0", noStreams });
    auto write = [&](const QString& name, const QByteArray& content) {
        const QString path = QDir(root.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    };
    struct Case {
        QString path;
        bool complete;
    };
    const QList<Case> cases {
        { whole, true },
        { write("cut.mp4", bytes.left(bytes.size() / 2)), false },
        { write("garbage.mp4", "not a video any more"), false },
        { write("empty.mp4", QByteArray()), false },
        { write("header only.mov", bytes.left(32)), false },
        // What FFmpeg leaves when it ends before its first frame: an index without tracks.
        { noStreams, false },
        // Another kind of file is left to FFmpeg.
        { write("other.mkv", "whatever"), true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RecordingFiles::isCompleteMp4(c.path), c.complete) << c.path.toStdString();
    }
}
