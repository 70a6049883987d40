/*
 * Tests FFmpegRunner, which runs a program, reports progress parsed from FFmpeg statistics lines
 * on standard error, and returns a result recording whether the program started, crashed or was
 * cancelled and what it wrote to standard output. The pure parsers statisticsTime and
 * statisticsFrame are checked on sample lines. Where only the process handling matters, sh and
 * sleep stand in for FFmpeg. The last test kills a helper program to see that the FFmpeg it
 * started ends too.
 */
#include "app/services/media/ffmpeg_runner.h"
#include "tests/support/await_task.h"
#include "tests/support/media_fixtures.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using vandrel::test_support::awaitTask;

using namespace vandrel::services;

namespace {

TEST(FFmpegRunner, ReadsTheTimeOfStatisticsLines)
{
    // Worked numbers: 00:00:03.01 is 3010 ms and 01:02:03.5 is 3723500 ms. A negative time stays
    // negative, while N/A, a line without frame= and lines that are not statistics give no value.
    const struct {
        const char* line;
        std::optional<qint64> milliseconds;
    } cases[] = {
        { "frame=   75 fps=0.0 q=-1.0 Lsize=     131kB time=00:00:03.01 bitrate= 354.6kbits/s speed=5.19x", 3010 },
        { "frame=    1 fps=0.0 q=0.0 size=       0kB time=00:00:00.00 bitrate=N/A speed=   0x", 0 },
        { "frame= 9000 fps=250 q=28.0 size=  2048kB time=01:02:03.5 bitrate=1.0kbits/s", 3723500 },
        { "frame=    0 fps=0.0 q=0.0 size=       0kB time=-00:00:00.04 bitrate=N/A", -40 },
        { "frame=    0 fps=0.0 q=0.0 size=       0kB time=N/A bitrate=N/A speed=N/A", std::nullopt },
        { "size=     256kB time=00:00:05.00 bitrate= 419.4kbits/s", std::nullopt },
        { "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'clip.mp4':", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(FFmpegRunner::statisticsTime(QString::fromLatin1(c.line)), c.milliseconds);
    }
}

TEST(FFmpegRunner, StatisticsLinesSeparatedByCarriageReturnsAllArrive)
{
    // Output in the shape FFmpeg writes it: carriage returns between updates, one final newline.
    FFmpegRunner runner("sh",
        { "-c",
            "printf 'Press [q]\\nframe=1 time=00:00:01.00 x\\rframe=2 time=00:00:02.50 x\\r"
            "frame=3 time=00:00:03.00' >&2" });
    std::vector<qint64> times;
    runner.setStatisticsCallback([&](qint64 ms) { times.push_back(ms); });
    std::vector<std::optional<qint64>> frames;
    // Only statistics lines reach either callback: the 'Press [q]' line adds no entry to times or
    // frames.
    runner.setStatisticsLineCallback([&](QStringView line) { frames.push_back(FFmpegRunner::statisticsFrame(line)); });
    const auto result = awaitTask(runner.run(), "run");
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(times, std::vector<qint64>({ 1000, 2500, 3000 }));
    EXPECT_EQ(frames, std::vector<std::optional<qint64>>({ 1, 2, 3 }));
    EXPECT_EQ(FFmpegRunner::statisticsFrame(u"frame=  417 fps=0.0 q=-1.0 size=N/A time=00:00:16.64"), 417);
    EXPECT_EQ(FFmpegRunner::statisticsFrame(u"frame=N/A time=00:00:01.00"), std::nullopt);
    EXPECT_EQ(FFmpegRunner::statisticsFrame(u"size=1kB time=00:00:01.00"), std::nullopt);
}

TEST(FFmpegRunner, OnlyANormalExitWithZeroSucceeds)
{
    const struct {
        const char* name;
        QString program;
        QStringList arguments;
        bool started;
        bool crashed;
        bool succeeded;
    } cases[] = {
        { "exit 0", "sh", { "-c", "printf '{\"ok\":1}'" }, true, false, true },
        { "exit 1", "sh", { "-c", "exit 1" }, true, false, false },
        { "crash", "sh", { "-c", "kill -SEGV $$" }, true, true, false },
        { "missing program", "/nonexistent/ffmpeg", {}, false, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FFmpegRunner runner(c.program, c.arguments);
        const auto result = awaitTask(runner.run(), "run");
        EXPECT_EQ(result.started, c.started);
        EXPECT_EQ(result.crashed, c.crashed);
        EXPECT_EQ(result.succeeded(), c.succeeded);
    }
    FFmpegRunner output("sh", { "-c", "printf '{\"ok\":1}'" });
    EXPECT_EQ(awaitTask(output.run(), "run").standardOutput, QByteArray("{\"ok\":1}"));
}

TEST(FFmpegRunner, CancelKillsTheProcess)
{
    FFmpegRunner runner("sleep", { "30" });
    // The timer fires from the event loop while run is awaited. The 10 s bound shows that the
    // kill, not the 30 s sleep, ended the run.
    QTimer::singleShot(100, &runner, [&] { runner.cancel(); });
    QElapsedTimer clock;
    clock.start();
    const auto result = awaitTask(runner.run(), "run");
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.succeeded());
}

// A program killed from outside (a crash, the task manager, a power loss of the session) must not
// leave its FFmpeg writing into the temporary folder.
TEST(FFmpegRunner, TheChildEndsWhenTheProgramIsKilled)
{
    QTemporaryDir dir;
    const QString output = dir.filePath("killed-parent.mp4");
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    // The helper is taken from the folder named by VANDREL_OUTPUT_DIR and given the FFmpeg on the
    // search path plus an output file.
    program.start(QDir(qEnvironmentVariable("VANDREL_OUTPUT_DIR")).filePath("ffmpeg_runner_child"),
        { QStandardPaths::findExecutable("ffmpeg"), output });
    ASSERT_TRUE(program.waitForStarted(10000));
    // Written bytes and a process naming the output together prove FFmpeg is running before the
    // parent is killed.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo(output).size() > 0 && !vandrel::test_support::processesMentioning(output).isEmpty(); },
        30000));
    program.kill();
    ASSERT_TRUE(program.waitForFinished(10000));
    // On failure the message lists the processes still naming the output.
    EXPECT_TRUE(QTest::qWaitFor([&] { return vandrel::test_support::processesMentioning(output).isEmpty(); }, 5000))
        << vandrel::test_support::processesMentioning(output).join('\n').toStdString();
}

} // namespace
