// The recorder's media processor on real FFmpeg: a concat run on paths with blanks and quotes,
// the return codes, the missing-FFmpeg outcome, and the merge of a recording's segments in their
// recording order.

#include "app/recorder/ffmpeg_media_processor_windows.h"
#include "app/recorder/recording_files.h"
#include "app/recorder/segment_merge.h"
#include "tests/support/fakes/recorder_fakes.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_home.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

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

// How the synthetic camera writes a recording: a fragment per keyframe, a keyframe a second.
const QStringList kFragmented { "-g", "25", "-movflags", "+frag_keyframe+empty_moov+default_base_moof" };

// A clip of one solid colour with a tone; `extra` options go to its output.
void makeColourClip(const QString& path, const QString& colour, double seconds, const QStringList& extra = {})
{
    const auto duration = QString::number(seconds);
    runToEnd("ffmpeg",
        QStringList { "-v", "error", "-y", "-f", "lavfi", "-i",
            "color=c=" + colour + ":size=160x120:rate=25:duration=" + duration, "-f", "lavfi", "-i",
            "sine=frequency=440:sample_rate=44100:duration=" + duration, "-c:v", "libx264", "-preset", "ultrafast",
            "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest" }
            + extra + QStringList { path });
}

// The type and end of each top-level box of an MP4, in file order.
QList<std::pair<QByteArray, qint64>> topLevelBoxes(const QByteArray& bytes)
{
    QList<std::pair<QByteArray, qint64>> boxes;
    for (qint64 at = 0; at + 8 <= bytes.size();) {
        qint64 size = 0;
        for (int i = 0; i < 4; ++i) {
            size = (size << 8) | quint8(bytes.at(at + i));
        }
        if (size < 8) {
            break;
        }
        boxes.append({ bytes.mid(at + 4, 4), at + size });
        at += size;
    }
    return boxes;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// The colour each decoded picture of the file shows, in playing order, runs of one colour
// collapsed: "red", "green" or "blue" by the strongest channel.
QStringList coloursShownBy(const QString& path, int* frames = nullptr)
{
    constexpr int kSide = 16;
    const QByteArray pixels = runToEnd("ffmpeg",
        { "-v", "error", "-i", path, "-map", "0:v:0", "-vf", QStringLiteral("scale=%1:%1").arg(kSide), "-fps_mode",
            "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1" });
    const int frameSize = kSide * kSide * 3;
    QStringList shown;
    for (int at = 0; at + frameSize <= pixels.size(); at += frameSize) {
        qint64 sum[3] = { 0, 0, 0 };
        for (int i = 0; i < frameSize; ++i) {
            sum[i % 3] += quint8(pixels.at(at + i));
        }
        const int strongest = int(std::max_element(sum, sum + 3) - sum);
        const QString colour = QStringList { "red", "green", "blue" }.at(strongest);
        if (shown.isEmpty() || shown.last() != colour) {
            shown.append(colour);
        }
    }
    if (frames) {
        *frames = int(pixels.size() / frameSize);
    }
    return shown;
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
    const QString fragmented = QDir(root.path()).filePath("fragmented.mp4");
    makeColourClip(fragmented, "0xFF0000", 3, kFragmented);
    const QByteArray fragments = contentOf(fragmented);
    // The end of the second fragment's header, and of its media.
    qint64 secondHeaderEnd = 0;
    qint64 secondFragmentEnd = 0;
    int headers = 0;
    for (const auto& [type, end] : topLevelBoxes(fragments)) {
        if (type == "moof" && ++headers == 2) {
            secondHeaderEnd = end;
        } else if (type == "mdat" && headers == 2 && secondFragmentEnd == 0) {
            secondFragmentEnd = end;
        }
    }
    ASSERT_GT(secondFragmentEnd, secondHeaderEnd);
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
        // A fragmented recording plays up to any whole fragment, but not with a fragment's header
        // whose media is missing.
        { fragmented, true },
        { write("two fragments.mp4", fragments.left(secondFragmentEnd)), true },
        { write("header of a fragment.mp4", fragments.left(secondHeaderEnd)), false },
        { write("torn fragment.mp4", fragments.left((secondHeaderEnd + secondFragmentEnd) / 2)), false },
        // Another kind of file is left to FFmpeg.
        { write("other.mkv", "whatever"), true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RecordingFiles::isCompleteMp4(c.path), c.complete) << c.path.toStdString();
    }
}

TEST(SegmentMergeTest, FFmpegIsGivenTheSegmentsInRecordingOrderAndTheVideoShowsThemSo)
{
    TempHome home;
    QTemporaryDir root;
    // The recording order differs from the order of the names and of the files' ages.
    struct Segment {
        QString name;
        QString colour;
        QString shown;
    };
    const QList<Segment> recorded {
        { "c it's third by name.mp4", "0xFF0000", "red" },
        { "a.mp4", "0x00FF00", "green" },
        { "b.mp4", "0x0000FF", "blue" },
    };
    QStringList segments;
    QStringList expectedLines;
    QStringList expectedColours;
    int segmentFrames = 0;
    for (auto it = recorded.rbegin(); it != recorded.rend(); ++it) {
        // The last two as the synthetic camera writes them: in fragments.
        makeColourClip(QDir(root.path()).filePath(it->name), it->colour, 1,
            it == recorded.rbegin() + 2 ? QStringList() : kFragmented);
    }
    for (const auto& segment : recorded) {
        const QString path = QDir(root.path()).filePath(segment.name);
        segments.append(path);
        expectedLines.append("file '" + QString(path).replace("'", "'\\''") + "'");
        expectedColours.append(segment.shown);
        int frames = 0;
        EXPECT_EQ(coloursShownBy(path, &frames), QStringList({ segment.shown }));
        segmentFrames += frames;
    }
    auto processor = std::make_shared<CountingMediaProcessor>(
        std::make_shared<FFmpegMediaProcessorWindows>(locationUnder(root.path())));
    MediaProcessor::setInstance(processor);

    QStringList log;
    const auto outcome
        = await(SegmentMerge::run(segments, 1765700000000, [&](const QString& entry) { log.append(entry); }));
    MediaProcessor::setInstance(nullptr);

    EXPECT_EQ(processor->givenArguments,
        QStringList({ "-f", "concat", "-safe", "0", "-y", "-i", outcome.listPath, "-c", "copy", outcome.outputPath }));
    // The list FFmpeg read, line by line, in recording order; the log shows that same list.
    EXPECT_EQ(processor->givenList.split('\n'), expectedLines);
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.first(), "path2File-list:[" + processor->givenList.split('\n').join(", ") + "]");
    ASSERT_EQ(outcome.returnCode, 0) << outcome.logs.value_or(QString()).toStdString();
    // And the merged video plays the segments in that order, every picture of each.
    int mergedFrames = 0;
    EXPECT_EQ(coloursShownBy(outcome.outputPath, &mergedFrames), expectedColours);
    EXPECT_EQ(mergedFrames, segmentFrames);
    // An ordinary MP4 whatever its segments were: one index, no fragments.
    QList<QByteArray> types;
    for (const auto& box : topLevelBoxes(contentOf(outcome.outputPath))) {
        types.append(box.first);
    }
    EXPECT_TRUE(types.contains("moov"));
    EXPECT_FALSE(types.contains("moof"));
}
