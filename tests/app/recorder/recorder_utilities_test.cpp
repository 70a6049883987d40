// The recorder's small services: the pausable ticker on a clock the test moves, its folders,
// file names that never overwrite a recording, the concat list's quoting and the command text.

#include "app/recorder/media_processor.h"
#include "app/recorder/path_utils.h"
#include "app/recorder/pausable_timer.h"
#include "app/recorder/recording_files.h"
#include "tests/support/fakes/fake_clock.h"
#include "tests/support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vandrel::recorder;
using namespace std::chrono_literals;
using vandrel::test_support::FakeClock;

namespace {

// Opens write-only, which creates or truncates the file; a failed open fails the test, but
// ASSERT_TRUE returns only from this helper.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A missing or unreadable file gives an empty array, so the comparison that uses it fails instead
// of the test stopping.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Period 1000 ms: 400 ms run before the pause, so after the restart only 600 ms remain, and the
// 5000 ms spent paused count for nothing.
TEST(PausableTimerTest, PauseKeepsThePartOfThePeriodAlreadyRun)
{
    auto clock = std::make_shared<FakeClock>();
    int fired = 0;
    PausableTimer timer(
        1000ms, [&] { ++fired; }, clock);
    timer.start();
    clock->advance(400ms);
    timer.pause();
    EXPECT_FALSE(timer.isActive());
    clock->advance(5000ms);
    EXPECT_EQ(fired, 0);

    timer.start();
    clock->advance(599ms);
    EXPECT_EQ(fired, 0);
    clock->advance(1ms);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(timer.tick(), 1);
    // The timer fires once and stays inactive afterwards; tick counts the firings.
    EXPECT_FALSE(timer.isActive());
}

// After an expiry, reset restores the full 1000 ms, so 999 ms is not enough and the next 1 ms
// fires. Once cancelled, neither start nor reset arms the timer again.
TEST(PausableTimerTest, ResetAfterExpiryRunsAFullPeriodAndCancelIsForGood)
{
    auto clock = std::make_shared<FakeClock>();
    int fired = 0;
    PausableTimer timer(
        1000ms, [&] { ++fired; }, clock);
    timer.start();
    clock->advance(1000ms);
    ASSERT_EQ(fired, 1);
    // Expired: start alone does nothing until reset.
    timer.start();
    EXPECT_FALSE(timer.isActive());
    timer.reset();
    timer.start();
    clock->advance(999ms);
    EXPECT_EQ(fired, 1);
    clock->advance(1ms);
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(timer.tick(), 2);

    timer.reset();
    timer.cancel();
    timer.start();
    timer.reset();
    clock->advance(5000ms);
    EXPECT_EQ(fired, 2);
    EXPECT_FALSE(timer.isActive());
}

// The callback re-arms the timer, which makes it periodic.
TEST(PausableTimerTest, ReArmedFromItsCallbackItTicksOncePerSecondOfRunningTime)
{
    auto clock = std::make_shared<FakeClock>();
    // Declared before it is built, so the lambda captures the pointer by reference and reaches the
    // timer once make_unique has assigned it.
    std::unique_ptr<PausableTimer> timer;
    timer = std::make_unique<PausableTimer>(
        1000ms,
        [&] {
            timer->reset();
            timer->start();
        },
        clock);
    timer->start();
    // 2500 ms of running fire at 1000 and 2000, leaving 500 ms of the third period; the ten paused
    // seconds add nothing, and 500 ms after the restart gives tick 3.
    clock->advance(2500ms);
    timer->pause();
    clock->advance(10s);
    timer->start();
    clock->advance(500ms);
    EXPECT_EQ(timer->tick(), 3);
    // Reset while pending starts the full period again.
    clock->advance(300ms);
    // Without this reset, the fourth firing would come 700 ms later; with it, it comes only after
    // a full 1000 ms (900 + 100).
    timer->reset();
    clock->advance(900ms);
    EXPECT_EQ(timer->tick(), 3);
    clock->advance(100ms);
    EXPECT_EQ(timer->tick(), 4);
}

TEST(RecorderPathsTest, FoldersAreCreatedWithVandrelCaptureItself)
{
    vandrel::test_support::TempHome home;
    const QString app = QDir(home.documents()).filePath(QStringLiteral("VandrelCapture"));
    // The folder must not exist before the getters run, so the checks below show that the getters
    // themselves create it and its subfolders.
    ASSERT_FALSE(QFileInfo::exists(app));
    EXPECT_EQ(PathUtils::getTempDirectory(), QDir(app).filePath(QStringLiteral("rec_temp")));
    EXPECT_EQ(PathUtils::getGalleryDirectory(), QDir(app).filePath(QStringLiteral("gallery")));
    EXPECT_EQ(PathUtils::getResultDirectory(), QDir(app).filePath(QStringLiteral("result")));
    for (const char* name : { "rec_temp", "gallery", "result" }) {
        EXPECT_TRUE(QFileInfo(QDir(app).filePath(QLatin1String(name))).isDir()) << name;
    }
}

TEST(RecordingFilesTest, NamesThatExistGetASuffixInsteadOfBeingOverwritten)
{
    QTemporaryDir source;
    QTemporaryDir target;
    writeFile(QDir(target.path()).filePath("clip.mp4"), "older");
    writeFile(QDir(target.path()).filePath("clip_1.mp4"), "older too");
    writeFile(QDir(source.path()).filePath("clip.mp4"), "new");

    const auto copied = RecordingFiles::copyInto(QDir(source.path()).filePath("clip.mp4"), target.path());
    // clip.mp4 and clip_1.mp4 are taken, so the copy gets _2. The source stays, and the move of
    // the same file then gets _3.
    EXPECT_EQ(copied, QDir(target.path()).filePath("clip_2.mp4"));
    const auto moved = RecordingFiles::moveInto(QDir(source.path()).filePath("clip.mp4"), target.path());
    EXPECT_EQ(moved, QDir(target.path()).filePath("clip_3.mp4"));
    EXPECT_FALSE(QFileInfo::exists(QDir(source.path()).filePath("clip.mp4")));
    EXPECT_EQ(readFile(QDir(target.path()).filePath("clip.mp4")), "older");
    EXPECT_EQ(readFile(QDir(target.path()).filePath("clip_1.mp4")), "older too");
    EXPECT_EQ(readFile(moved), "new");

    // A source that does not exist gives an empty path.
    EXPECT_TRUE(RecordingFiles::moveInto(QDir(source.path()).filePath("gone.mp4"), target.path()).isEmpty());
    // Both backslash and slash separators are stripped.
    EXPECT_EQ(RecordingFiles::fileNameOf(QStringLiteral("C:\\Users\\a\\VID_1.mp4")), QStringLiteral("VID_1.mp4"));
    EXPECT_EQ(RecordingFiles::fileNameOf(QStringLiteral("/tmp/x/VID_2.mp4")), QStringLiteral("VID_2.mp4"));
}

TEST(RecordingFilesTest, ConcatListQuotesEachPathForFFmpeg)
{
    // A single quote inside a path becomes '\'' (close the quote, escaped quote, reopen). Entries
    // are joined by newlines with no trailing newline.
    EXPECT_EQ(RecordingFiles::concatList({ QStringLiteral("/a b/one.mp4"), QStringLiteral("/it's/two.mp4") }),
        QStringLiteral("file '/a b/one.mp4'\nfile '/it'\\''s/two.mp4'"));
    EXPECT_EQ(RecordingFiles::concatList({ QStringLiteral("/x.mp4") }), QStringLiteral("file '/x.mp4'"));
}

TEST(CommandTextTest, SplitsAtBlanksOutsideQuotes)
{
    struct Case {
        QString text;
        QStringList arguments;
    };
    // Runs of blanks count as one separator, and trailing blanks are ignored. Either quote kind
    // groups text, and the other kind stays literal inside it. Backslashes are kept, and a
    // backslash before a quote keeps the quote literal. Quoted and unquoted pieces that touch form
    // one argument. Empty text gives no arguments.
    const QList<Case> cases {
        { R"(-f concat -safe 0 -y -i "/my docs/1.txt" -c copy "/my docs/out 1.mp4")",
            { "-f", "concat", "-safe", "0", "-y", "-i", "/my docs/1.txt", "-c", "copy", "/my docs/out 1.mp4" } },
        { "a   b ", { "a", "b" } },
        { R"("it's here" 'say "hi"')", { "it's here", R"(say "hi")" } },
        { R"(C:\Users\me\a.mp4 "C:\Program Files\x")", { R"(C:\Users\me\a.mp4)", R"(C:\Program Files\x)" } },
        { R"(a\"b c)", { R"(a\"b)", "c" } },
        { R"(pre"mid dle"post)", { "premid dlepost" } },
        { "", {} },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MediaProcessor::splitCommand(c.text), c.arguments) << c.text.toStdString();
    }
}
