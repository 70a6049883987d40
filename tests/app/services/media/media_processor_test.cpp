/*
 * Runs FFmpegMediaProcessorWindows against a real FFmpeg, unpacked once per suite into a shared
 * temporary root along with fixture clips. Each operation reports through an Outcome that counts
 * success and failure callbacks and collects progress. settle waits for the first callback, and
 * drain waits for a later marker probe so that any late callback has arrived before counts are
 * checked. The tests cover probing, transcoding to H.264 and AAC with frame times and sound kept
 * in step, failure without FFmpeg, and cancellation before set-up, during a transcode and during a
 * probe, including that no temporary video or FFmpeg process is left.
 */
#include "app/services/media/ffmpeg_media_processor_windows.h"
#include "app/services/media/ffmpeg_setup.h"
#include "app/services/utility/path_utils.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_bound.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include <sys/stat.h>

using namespace vandrel::services;
using namespace vandrel::test_support;

namespace {

// What one operation reported.
struct Outcome {
    // seconds stays -1 and message stays empty until a callback sets them. progress keeps every
    // fraction in the order delivered.
    int successes = 0;
    int failures = 0;
    double seconds = -1;
    QString path;
    std::optional<QString> message;
    std::vector<double> progress;

    int callbacks() const { return successes + failures; }
};

class MediaProcessorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The root lives for the whole suite and is deleted in TearDownTestSuite. FFmpeg is
        // unpacked into it once for all tests.
        s_root = new QTemporaryDir;
        ASSERT_TRUE(FFmpegSetup::installFromArchive(locationUnder(s_root->path()), nullptr));
        makeClip(s_root->filePath("clip.mp4"), 3);
        // The 40 s 1280x720 clip is the input the cancelled-probe test watches for.
        makeClip(s_root->filePath("long.mp4"), 40, "1280x720");
        makeRawStream(s_root->filePath("raw.h264"), 2);
        QFile text(s_root->filePath("notes.mp4"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("These are meeting notes, not a video.\n");
        text.close();
        // The copy's name has an apostrophe, double quotes, a dash and letters beyond ASCII, to
        // test that paths reach FFmpeg intact.
        QFile::copy(s_root->filePath("clip.mp4"), s_root->filePath(QString::fromUtf8("it's a \"clip\" – ünï.mp4")));
    }
    static void TearDownTestSuite()
    {
        delete s_root;
        s_root = nullptr;
    }

    static QString fixture(const QString& name) { return s_root->filePath(name); }
    // FFmpeg already unpacked, no archive needed.
    static FFmpegLocation installed() { return locationUnder(s_root->path(), "/nonexistent.zip"); }

    // Each callback only counts and stores, so a test can see both a second call and which kind of
    // callback came.
    CancelAction probe(MediaProcessor& processor, const QString& path, Outcome& outcome)
    {
        return processor.probeDuration(
            path,
            [&outcome](double seconds) {
                ++outcome.successes;
                outcome.seconds = seconds;
            },
            [&outcome](std::optional<QString> message) {
                ++outcome.failures;
                outcome.message = message;
            });
    }

    CancelAction transcode(MediaProcessor& processor, const QString& path, double duration, Outcome& outcome,
        std::function<void()> onFirstProgress = {})
    {
        return processor.transcodeVideo(
            path, duration,
            [&outcome, onFirstProgress](double fraction) {
                outcome.progress.push_back(fraction);
                // onFirstProgress fires on the first fraction only; the cancel-during-transcode
                // test uses it to cancel from inside the callback.
                if (outcome.progress.size() == 1 && onFirstProgress) {
                    onFirstProgress();
                }
            },
            [&outcome](QString output) {
                ++outcome.successes;
                outcome.path = output;
            },
            [&outcome](std::optional<QString> message) {
                ++outcome.failures;
                outcome.message = message;
            });
    }

    static bool settle(const Outcome& outcome, int timeout = 60000)
    {
        // True once any callback, success or failure, came within the timeout.
        return QTest::qWaitFor([&] { return outcome.callbacks() > 0; }, timeout);
    }

    // Waits until a later probe through the same processor has reported. Callbacks come from the
    // event loop in order, so anything an earlier operation could still deliver has arrived by
    // then: the point from which "nothing more came" holds.
    void drain(MediaProcessor& processor)
    {
        Outcome marker;
        probe(processor, fixture("notes.mp4"), marker);
        ASSERT_TRUE(settle(marker)) << "the marker probe did not report";
    }

    // Lists only the .mp4 files directly in the temp folder that transcodes write to.
    QStringList videosInTemp() const { return QDir(PathUtils::getTempDirectory()).entryList({ "*.mp4" }, QDir::Files); }

    static QTemporaryDir* s_root;
    TempHome m_home;
};

QTemporaryDir* MediaProcessorTest::s_root = nullptr;

TEST_F(MediaProcessorTest, ProbeReadsTheContainerDurationOnly)
{
    FFmpegMediaProcessorWindows processor(installed());
    const struct {
        const char* name;
        QString path;
        std::optional<double> seconds;
    } cases[] = {
        { "clip", fixture("clip.mp4"), 3.0 },
        { "blanks, quotes and letters beyond ASCII", fixture(QString::fromUtf8("it's a \"clip\" – ünï.mp4")), 3.0 },
        { "text file named .mp4", fixture("notes.mp4"), std::nullopt },
        { "raw stream without container duration", fixture("raw.h264"), std::nullopt },
        { "missing file", fixture("missing.mp4"), std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome;
        probe(processor, c.path, outcome);
        ASSERT_TRUE(settle(outcome));
        // drain after settle shows that no second callback follows the first.
        drain(processor);
        EXPECT_EQ(outcome.callbacks(), 1);
        if (c.seconds) {
            EXPECT_EQ(outcome.successes, 1);
            EXPECT_NEAR(outcome.seconds, *c.seconds, 0.1);
        } else {
            EXPECT_EQ(outcome.failures, 1);
            // A failed probe carries no message, whatever the cause: content that is not video, no
            // container duration, or a missing file.
            EXPECT_EQ(outcome.message, std::nullopt);
        }
    }
}

TEST_F(MediaProcessorTest, TranscodeMakesH264AndAacWithProgressUpToOne)
{
    FFmpegMediaProcessorWindows processor(installed());
    const struct {
        const char* name;
        double duration;
    } cases[] = {
        { "probed duration", 3.0 },
        // A duration shorter than the video: the fraction is capped, never above 1.
        { "shorter duration", 1.5 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome;
        transcode(processor, fixture("clip.mp4"), c.duration, outcome);
        ASSERT_TRUE(settle(outcome));
        ASSERT_EQ(outcome.successes, 1) << (outcome.message ? outcome.message->toStdString() : "no message");
        EXPECT_EQ(QFileInfo(outcome.path).absolutePath(), PathUtils::getTempDirectory());
        // Output names are version-4 UUIDs ending in .mp4.
        EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.mp4$")
                        .match(QFileInfo(outcome.path).fileName())
                        .hasMatch());
        EXPECT_EQ(streamsOf(outcome.path), QStringList({ "video:h264", "audio:aac" }));
        ASSERT_FALSE(outcome.progress.empty());
        for (const auto fraction : outcome.progress) {
            EXPECT_GE(fraction, 0.0);
            EXPECT_LE(fraction, 1.0);
        }
        EXPECT_TRUE(std::is_sorted(outcome.progress.begin(), outcome.progress.end()));
        // Progress rises, stays within 0 to 1 and nearly reaches 1 by the end.
        EXPECT_GE(outcome.progress.back(), 0.99);
    }
    EXPECT_EQ(videosInTemp().size(), 2) << "every transcode writes its own file";
    Outcome shortest;
    transcode(processor, fixture("clip.mp4"), 1.5, shortest);
    ASSERT_TRUE(settle(shortest));
    // With a 1.5 s duration for a 3 s clip, the fraction passes 1 early and is held at exactly
    // 1.0.
    EXPECT_EQ(shortest.progress.back(), 1.0);
}

// An input of black frames but one white frame at `flash` seconds, with (or without) a beep starting
// at that moment and silence around it. `times` (seconds as an expression of the frame number N)
// replaces the source's steady times, for inputs whose frames are not evenly spaced.
struct Shape {
    const char* name;
    QString rate;
    QString times;
    double flash;
    bool sound = true;
    QStringList extra = {};
};

void makeShapedClip(const QString& path, const Shape& shape)
{
    // A 3 s black source at the given rate. When times is set, each frame's time is replaced by
    // the expression in frame number N, on a 1/90000 time base.
    auto video = QStringLiteral("color=c=black:s=160x120:r=%1:d=3").arg(shape.rate);
    QStringList timing;
    if (!shape.times.isEmpty()) {
        video += QStringLiteral(",settb=1/90000,setpts='(%1)/TB'").arg(shape.times);
        // passthrough and the matching encoder time base keep the uneven times instead of letting
        // the encoder make them steady.
        timing = { "-fps_mode", "passthrough", "-enc_time_base:v", "1/90000" };
    }
    // The ±0.5 ms window around flash lights exactly one frame, and seven decimals keep flash
    // values such as 1.001 exact.
    video += QStringLiteral(",drawbox=c=white:t=fill:enable='between(t,%1-0.0005,%1+0.0005)'")
                 .arg(shape.flash, 0, 'f', 7);
    QStringList arguments { "-v", "error", "-y", "-f", "lavfi", "-i", video };
    if (shape.sound) {
        // A 1 kHz tone at 0.8 amplitude plays for 50 ms from flash, with silence otherwise. It
        // runs at 44100 Hz, so AAC frames last 1024/44100 s.
        arguments << QStringList { "-f", "lavfi", "-i",
            QStringLiteral("aevalsrc='if(between(t,%1,%1+0.05),0.8*sin(2*PI*1000*t),0)':s=44100:d=3")
                .arg(shape.flash, 0, 'f', 7),
            "-c:a", "aac" };
    }
    // extra comes last before the path, so output options such as -output_ts_offset apply to the
    // file written.
    arguments << QStringList { "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p" } << timing
              << shape.extra << path;
    runToEnd("ffmpeg", arguments);
}

// The times at which a video's frames are shown, as decoded, and FFmpeg's reading of its frame rate.
struct FrameTimes {
    QList<double> times;
    QString rate;
};

FrameTimes frameTimesOf(const QString& path)
{
    const auto json = QJsonDocument::fromJson(runToEnd("ffprobe",
                                                  { "-v", "error", "-select_streams", "v:0", "-show_entries",
                                                      "stream=r_frame_rate:frame=pts_time", "-of", "json", path }))
                          .object();
    FrameTimes found;
    for (const auto& frame : json.value("frames").toArray()) {
        // pts_time arrives as a string in ffprobe's JSON, hence the conversion.
        found.times << frame.toObject().value("pts_time").toString().toDouble();
    }
    found.rate = json.value("streams").toArray().at(0).toObject().value("r_frame_rate").toString();
    return found;
}

// The first frame whose time from the first frame differs by more than a millisecond; -1 when none.
qsizetype firstMovedFrame(const QList<double>& got, const QList<double>& wanted)
{
    // Times are compared relative to each list's first frame, so a constant offset such as a 2.5 s
    // start does not count: got 2.5 and 2.54 against wanted 0 and 0.04 moves nothing. Only the
    // shorter list's length is walked; the frame counts are checked separately.
    for (qsizetype i = 0; i < std::min(got.size(), wanted.size()); ++i) {
        if (std::abs((got[i] - got[0]) - (wanted[i] - wanted[0])) > 0.001) {
            return i;
        }
    }
    return -1;
}

// Seconds from the white frame to the start of the beep, both read in one decode so that they share
// one clock; none when either is missing.
std::optional<double> beepAfterFlash(const QString& path)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
        { "-hide_banner", "-i", path, "-vf", "blackdetect=d=0:pix_th=0.5", "-af", "silencedetect=n=-30dB:d=0.1", "-f",
            "null", "-" });
    // A decode that fails or outlasts kHangMs gives no value rather than a distance.
    if (!ffmpeg.waitForFinished(kHangMs) || ffmpeg.exitCode() != 0) {
        return std::nullopt;
    }
    const auto log = QString::fromUtf8(ffmpeg.readAllStandardError());
    // black_end marks where the white frame begins and silence_end where the beep begins. Only the
    // first match of each is used.
    const auto flash = QRegularExpression("black_end:([0-9.]+)").match(log);
    const auto beep = QRegularExpression("silence_end: ([0-9.]+)").match(log);
    if (!flash.hasMatch() || !beep.hasMatch()) {
        return std::nullopt;
    }
    return beep.captured(1).toDouble() - flash.captured(1).toDouble();
}

TEST_F(MediaProcessorTest, TranscodeKeepsEveryFrameAtItsTimeAndTheSoundInStep)
{
    // One AAC frame at the inputs' sample rate.
    constexpr double kAudioFrame = 1024.0 / 44100.0;
    const Shape shapes[] = {
        { "steady 25 fps", "25", {}, 1.0 },
        { "steady 29.97 fps", "30000/1001", {}, 30 * 1001.0 / 30000.0 },
        { "steady 60 fps", "60", {}, 1.0 },
        { "30 fps slowing to 15 fps", "30", "if(lt(N,45),N/30,1.5+(N-45)/15)", 2.5 },
        { "a join 12.3 ms late", "30", "N/30+if(gte(N,40),0.0123,0)", 50 / 30.0 + 0.0123 },
        { "starting at 2.5 s, sound a little earlier", "25", {}, 1.0, true, { "-output_ts_offset", "2.5" } },
        { "a join without sound", "30", "N/30+if(gte(N,40),0.0123,0)", 50 / 30.0 + 0.0123, false },
    };
    FFmpegMediaProcessorWindows processor(installed());
    QTemporaryDir dir;
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const auto input = dir.filePath("input.mp4");
        // The same input path is rewritten for each shape; -y lets FFmpeg overwrite it.
        makeShapedClip(input, shape);
        Outcome outcome;
        transcode(processor, input, 3.0, outcome);
        ASSERT_TRUE(settle(outcome, kHangMs));
        ASSERT_EQ(outcome.successes, 1);

        const auto given = frameTimesOf(input);
        const auto published = frameTimesOf(outcome.path);
        EXPECT_EQ(published.times.size(), given.times.size()) << "frames repeated or dropped";
        const auto moved = firstMovedFrame(published.times, given.times);
        EXPECT_EQ(moved, -1) << "frame " << moved << " shown at "
                             << (moved < 0 ? 0 : published.times[moved] - published.times[0]) << " s instead of "
                             << (moved < 0 ? 0 : given.times[moved] - given.times[0]) << " s";
        // Comparing the frame rate as strings keeps a fraction such as 30000/1001 exact.
        EXPECT_EQ(published.rate.toStdString(), given.rate.toStdString());
        if (shape.sound) {
            EXPECT_EQ(streamsOf(outcome.path), QStringList({ "video:h264", "audio:aac" }));
            const auto before = beepAfterFlash(input);
            const auto after = beepAfterFlash(outcome.path);
            // The input must already be within one AAC frame, so a failure after this point is the
            // transcode's doing.
            ASSERT_TRUE(before && std::abs(*before) < kAudioFrame) << "the input itself is out of step";
            ASSERT_TRUE(after.has_value());
            EXPECT_LE(std::abs(*after), kAudioFrame) << "the beep comes " << *after << " s after its frame";
        } else {
            EXPECT_EQ(streamsOf(outcome.path), QStringList({ "video:h264" }));
        }
        // Each output is removed so that files from one shape do not pile up in the temp folder.
        QFile::remove(outcome.path);
    }
}

TEST_F(MediaProcessorTest, TranscodeOfWhatIsNoVideoFailsWithoutMessage)
{
    FFmpegMediaProcessorWindows processor(installed());
    Outcome outcome;
    transcode(processor, fixture("notes.mp4"), 3.0, outcome);
    ASSERT_TRUE(settle(outcome));
    drain(processor);
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.successes, 0);
    // Like a probe, a transcode that fails on content that is not video carries no message, and it
    // leaves no video behind.
    EXPECT_EQ(outcome.message, std::nullopt);
    EXPECT_TRUE(videosInTemp().isEmpty()) << videosInTemp().join(' ').toStdString();
}

TEST_F(MediaProcessorTest, WithoutFFmpegBothOperationsSayItIsMissing)
{
    QTemporaryDir nothing;
    FFmpegMediaProcessorWindows processor(locationUnder(nothing.path(), nothing.filePath("none.zip")));
    Outcome probed;
    Outcome transcoded;
    probe(processor, fixture("clip.mp4"), probed);
    transcode(processor, fixture("clip.mp4"), 3.0, transcoded);
    // This is checked before any waiting, so both failures must come later, from the event loop.
    EXPECT_EQ(probed.callbacks() + transcoded.callbacks(), 0) << "never from inside the call";
    ASSERT_TRUE(settle(probed));
    ASSERT_TRUE(settle(transcoded));
    EXPECT_EQ(probed.message, QString("Missing FFmpeg component"));
    EXPECT_EQ(transcoded.message, QString("Missing FFmpeg component"));
    EXPECT_EQ(probed.failures + transcoded.failures, 2);
}

TEST_F(MediaProcessorTest, CancelBeforeTheSetUpFinishedStartsNothing)
{
    QTemporaryDir fresh;
    // A fresh root holding only the archive, so set-up must unpack and is still running when the
    // operations are made.
    FFmpegMediaProcessorWindows processor(locationUnder(fresh.path()));
    ASSERT_FALSE(processor.setup().result().has_value());
    Outcome probed;
    Outcome transcoded;
    // Each returned CancelAction is called at once, while set-up is still pending.
    probe(processor, fixture("clip.mp4"), probed)();
    transcode(processor, fixture("clip.mp4"), 3.0, transcoded)();
    ASSERT_TRUE(QTest::qWaitFor([&] { return processor.setup().result().has_value(); }, 60000));
    EXPECT_EQ(processor.setup().result(), true);
    drain(processor);
    EXPECT_EQ(probed.callbacks(), 0);
    EXPECT_EQ(transcoded.callbacks(), 0);
    EXPECT_TRUE(transcoded.progress.empty());
    EXPECT_TRUE(videosInTemp().isEmpty());
    // No FFmpeg process names the clip, so neither queued operation was started after set-up
    // ended.
    EXPECT_TRUE(processesMentioning(fixture("clip.mp4")).isEmpty());
}

TEST_F(MediaProcessorTest, CancelDuringATranscodeKillsFFmpegAndCallsNothingMore)
{
    // An input that never ends, fed through a pipe by a second FFmpeg under another name: only a
    // kill ends this transcode, so the margin below can suit a busy machine without letting a
    // transcode that merely ran to its end pass.
    QTemporaryDir dir;
    const auto endless = dir.filePath("endless.ts");
    // A FIFO never reaches end of file while its writer runs, so the transcode can only end by
    // being killed.
    ASSERT_EQ(::mkfifo(QFile::encodeName(endless).constData(), 0600), 0);
    // The writer opens the FIFO through the link named feed. Its command line therefore does not
    // name endless.ts, and processesMentioning(endless) finds only the transcoder.
    ASSERT_TRUE(QFile::link(endless, dir.filePath("feed")));
    QProcess source;
    source.start("ffmpeg",
        { "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-c:v", "libx264", "-preset",
            "ultrafast", "-f", "mpegts", dir.filePath("feed") });
    ASSERT_TRUE(source.waitForStarted());

    FFmpegMediaProcessorWindows processor(installed());
    Outcome outcome;
    CancelAction cancel;
    // cancel is captured by reference and assigned before the first progress can arrive from the
    // event loop, so the callback calls the real action.
    cancel = transcode(processor, endless, 40.0, outcome, [&] { cancel(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !outcome.progress.empty(); }, 60000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return processesMentioning(endless).isEmpty(); }, 10000)) << "ffmpeg still runs";
    drain(processor);
    EXPECT_EQ(outcome.callbacks(), 0);
    // Exactly one fraction shows that no progress came after the cancel made inside the first
    // callback.
    EXPECT_EQ(outcome.progress.size(), 1u);
    // The partly written copy goes with the cancelled transcode.
    EXPECT_TRUE(videosInTemp().isEmpty()) << videosInTemp().join(' ').toStdString();
    cancel(); // a second call is harmless
    source.kill();
    source.waitForFinished();
}

TEST_F(MediaProcessorTest, CancelledProbeDropsItsResult)
{
    FFmpegMediaProcessorWindows processor(installed());
    Outcome outcome;
    const auto cancel = probe(processor, fixture("long.mp4"), outcome);
    // Cancel from the event loop as soon as ffprobe is seen running.
    bool probing = false;
    QTimer watch;
    // A timer with interval 0 polls on every pass of the event loop, so the cancel comes from the
    // event loop as soon as ffprobe is visible.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!processesMentioning(fixture("long.mp4")).isEmpty()) {
            probing = true;
            watch.stop();
            cancel();
        }
    });
    watch.start(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return probing; }, 5000));
    // ffprobe is left to finish; its result goes nowhere.
    EXPECT_TRUE(QTest::qWaitFor([&] { return processesMentioning(fixture("long.mp4")).isEmpty(); }, 10000));
    drain(processor);
    // No success or failure arrives after the cancel, even though ffprobe ran to its end.
    EXPECT_EQ(outcome.callbacks(), 0);
}

} // namespace
