// The synthetic camera: two cameras, a preview fed by FFmpeg, recordings that are real MP4 files
// with picture and sound (also when stopped at once), a stop that fails rather than hand back a
// file that does not play, the torch on the back camera only, nothing left behind by dispose, a
// recording ended at once when its screen goes, a recording cut off anywhere that plays up to the
// cut, and the leftovers of a killed recording.

#include "platform/plugins/camera/camera_exception.h"
#include "platform/plugins/camera/qt_camera.h"
#include "platform/plugins/camera/recording_file_check.h"
#include "platform/plugins/camera/recording_leftovers.h"
#include "platform/plugins/camera/synthetic_camera.h"
#include "platform/plugins/camera/synthetic_camera_controller.h"
#include "tests/support/media_fixtures.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vandrel::platform;
using vandrel::test_support::makeClip;
using vandrel::test_support::processesMentioning;
using vandrel::test_support::runToEnd;
using vandrel::test_support::streamsOf;

namespace {

// Runs the task to its end; an exception it throws is rethrown here.
template <typename T> T await(QCoro::Task<T> task)
{
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    auto run = [&]() -> QCoro::Task<void> {
        try {
            value = co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto running = run();
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
    if (error) {
        std::rethrow_exception(error);
    }
    return std::move(*value);
}

void await(QCoro::Task<void> task)
{
    auto wrapped = [&]() -> QCoro::Task<bool> {
        co_await std::move(task);
        co_return true;
    };
    await(wrapped());
}

double durationOf(const QString& path)
{
    return runToEnd("ffprobe", { "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path })
        .trimmed()
        .toDouble();
}

QStringList recordingsIn(const QString& folder)
{
    return QDir(folder).entryList({ "*.mp4" }, QDir::Files, QDir::Name);
}

// An MP4 as FFmpeg leaves it when it ends before its first frame: an index without tracks.
void makeFileWithoutStreams(const QString& path)
{
    runToEnd("ffmpeg", { "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=15", "-t", "0", path });
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Stands in for FFmpeg: the preview waits to be killed; a recording reports the progress given in
// FAKE_PROGRESS, waits for its "q", copies FAKE_FILE to its output and exits with FAKE_EXIT.
QString writeFakeFFmpeg(const QString& folder)
{
    const QString fake = QDir(folder).filePath("ffmpeg");
    writeFile(fake,
        "#!/bin/sh\n"
        "for last in \"$@\"; do :; done\n"
        "case \"$last\" in pipe:*) exec sleep 3600;; esac\n"
        "printf 'out_time_us=%s\\nprogress=continue\\n' \"$FAKE_PROGRESS\"\n"
        "if [ \"$FAKE_PROGRESS\" = 0 ]; then exit 0; fi\n"
        "read -r answer\n"
        "cp \"$FAKE_FILE\" \"$last\"\n"
        "exit \"$FAKE_EXIT\"\n");
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return fake;
}

class SyntheticCameraTest : public ::testing::Test {
protected:
    SyntheticCameraTest()
        : camera(SyntheticCamera::Options { {}, QSize(320, 240), 15, output.path() })
    {
    }
    QTemporaryDir output;
    SyntheticCamera camera;
};

} // namespace

TEST_F(SyntheticCameraTest, ListsAFrontAndABackCamera)
{
    const auto cameras = await(camera.availableCameras());
    ASSERT_EQ(cameras.size(), 2);
    EXPECT_EQ(cameras[0].lensDirection, CameraLensDirection::front);
    EXPECT_EQ(cameras[1].lensDirection, CameraLensDirection::back);
    EXPECT_NE(cameras[0].id, cameras[1].id);
}

TEST_F(SyntheticCameraTest, RecordsARealVideoWithSoundWhileThePreviewRuns)
{
    auto controller = camera.createController(await(camera.availableCameras()).at(0), ResolutionPreset::veryHigh, true);
    QSignalSpy frames(controller.get(), &CameraController::previewFrame);
    EXPECT_THROW(await(controller->startVideoRecording()), CameraException);

    await(controller->initialize());
    EXPECT_TRUE(controller->isInitialized());
    ASSERT_TRUE(frames.wait(10000));
    EXPECT_EQ(frames.last().at(0).value<QImage>().size(), SyntheticCameraController::kPreviewSize);

    QElapsedTimer clock;
    clock.start();
    await(controller->startVideoRecording());
    EXPECT_TRUE(controller->isRecordingVideo());
    // Record until the file holds media beyond its header, however long that takes here.
    ASSERT_EQ(recordingsIn(output.path()).size(), 1);
    const QString recording = QDir(output.path()).filePath(recordingsIn(output.path()).first());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(recording).size() > 32 * 1024; }, 60000));
    const auto path = await(controller->stopVideoRecording());
    const double wallSeconds = clock.elapsed() / 1000.0;
    EXPECT_FALSE(controller->isRecordingVideo());
    EXPECT_EQ(path, recording);
    EXPECT_EQ(streamsOf(path), QStringList({ "video:h264", "audio:aac" }));
    // The pattern is paced in real time: the file holds media, and never more than the time it ran
    // (a slow machine may give less).
    const double seconds = durationOf(path);
    EXPECT_GT(seconds, 0.0);
    EXPECT_LE(seconds, wallSeconds + 0.2) << "ran " << wallSeconds << " s";
    EXPECT_THROW(await(controller->stopVideoRecording()), CameraException);

    await(controller->dispose());
    EXPECT_FALSE(controller->isInitialized());
}

// Told to stop before its first frame, FFmpeg ends with success and a file without streams; a
// stop right after the start must still hand back a recording that plays.
TEST_F(SyntheticCameraTest, AStopRightAfterTheStartHandsBackARecordingThatPlays)
{
    auto controller = camera.createController(await(camera.availableCameras()).at(1), ResolutionPreset::veryHigh, true);
    await(controller->initialize());
    await(controller->startVideoRecording());
    const auto path = await(controller->stopVideoRecording());
    EXPECT_EQ(streamsOf(path), QStringList({ "video:h264", "audio:aac" }));
    EXPECT_GT(durationOf(path), 0.0);
    EXPECT_TRUE(RecordingFileCheck::plays(path));
    await(controller->dispose());
}

// An FFmpeg that reports success but leaves a file that does not play, or fails, or never writes
// media: the camera says so instead of handing the file over, and removes it.
TEST_F(SyntheticCameraTest, ARecordingThatDoesNotPlayIsAFailureNotAFile)
{
    QTemporaryDir scripts;
    const QString good = scripts.filePath("good.mp4");
    makeClip(good, 1);
    const QString noStreams = scripts.filePath("no streams.mp4");
    makeFileWithoutStreams(noStreams);
    const QString cut = scripts.filePath("cut.mp4");
    writeFile(cut, contentOf(good).left(int(QFileInfo(good).size() / 2)));

    const QString fake = writeFakeFFmpeg(scripts.path());

    struct Case {
        const char* name;
        QString file;
        const char* exitCode;
        const char* progress;
    };
    const QList<Case> cases {
        { "success without streams", noStreams, "0", "40000" },
        { "success with a file cut off", cut, "0", "40000" },
        { "failure with a good file", good, "1", "40000" },
        { "no media before the end", good, "0", "0" },
    };
    SyntheticCamera scripted(SyntheticCamera::Options { fake, QSize(320, 240), 15, output.path() });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qputenv("FAKE_FILE", c.file.toUtf8());
        qputenv("FAKE_EXIT", c.exitCode);
        qputenv("FAKE_PROGRESS", c.progress);
        auto controller
            = scripted.createController(await(scripted.availableCameras()).at(0), ResolutionPreset::veryHigh, true);
        await(controller->initialize());
        if (QByteArray(c.progress) == "0") {
            EXPECT_THROW(await(controller->startVideoRecording()), CameraException);
        } else {
            await(controller->startVideoRecording());
            EXPECT_THROW(await(controller->stopVideoRecording()), CameraException);
        }
        EXPECT_FALSE(controller->isRecordingVideo());
        EXPECT_TRUE(QDir(output.path()).entryList(QDir::Files).isEmpty())
            << QDir(output.path()).entryList(QDir::Files).join(", ").toStdString();
        await(controller->dispose());
    }
}

TEST_F(SyntheticCameraTest, TorchOnTheBackCameraOnlyAndDisposeDropsARunningRecording)
{
    const auto cameras = await(camera.availableCameras());
    auto front = camera.createController(cameras.at(0), ResolutionPreset::veryHigh, true);
    auto back = camera.createController(cameras.at(1), ResolutionPreset::veryHigh, true);
    await(front->initialize());
    await(back->initialize());
    EXPECT_THROW(await(front->setFlashMode(FlashMode::torch)), CameraException);
    await(back->setFlashMode(FlashMode::torch));
    await(back->setFlashMode(FlashMode::off));

    await(back->startVideoRecording());
    await(back->dispose());
    EXPECT_FALSE(back->isRecordingVideo());
    EXPECT_TRUE(QDir(output.path()).entryList(QDir::Files).isEmpty());
    await(front->dispose());
}

// A screen that goes while it records ends the recording at once, without an event loop: the file
// is finished and plays. When FFmpeg cannot finish it, a file that holds media is kept as it is,
// for it is the user's footage; one without any is removed.
TEST_F(SyntheticCameraTest, AnImmediateStopFinishesTheFileOrKeepsWhatHoldsMedia)
{
    auto controller = camera.createController(await(camera.availableCameras()).at(0), ResolutionPreset::veryHigh, true);
    await(controller->initialize());
    EXPECT_TRUE(controller->stopVideoRecordingNow().isEmpty());
    await(controller->startVideoRecording());
    const QString recording = QDir(output.path()).filePath(recordingsIn(output.path()).value(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(recording).size() > 32 * 1024; }, 60000));
    const QString path = controller->stopVideoRecordingNow();
    EXPECT_EQ(path, recording);
    EXPECT_FALSE(controller->isRecordingVideo());
    EXPECT_TRUE(RecordingFileCheck::plays(path));
    EXPECT_EQ(streamsOf(path), QStringList({ "video:h264", "audio:aac" }));
    EXPECT_GT(durationOf(path), 0.0);
    // The file is the caller's now: releasing the camera leaves it.
    await(controller->dispose());
    EXPECT_TRUE(QFileInfo::exists(path));
    QFile::remove(path);

    QTemporaryDir scripts;
    const QString good = scripts.filePath("good.mp4");
    makeClip(good, 1);
    const QString cut = scripts.filePath("cut.mp4");
    writeFile(cut, contentOf(good).left(int(QFileInfo(good).size() / 2)));
    const QString noStreams = scripts.filePath("no streams.mp4");
    makeFileWithoutStreams(noStreams);
    const QString fake = writeFakeFFmpeg(scripts.path());
    struct Case {
        const char* name;
        QString file;
        const char* exitCode;
        bool kept;
    };
    const QList<Case> cases {
        { "failure with a file cut off", cut, "1", true },
        { "success without streams", noStreams, "0", false },
    };
    SyntheticCamera scripted(SyntheticCamera::Options { fake, QSize(320, 240), 15, output.path() });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qputenv("FAKE_FILE", c.file.toUtf8());
        qputenv("FAKE_EXIT", c.exitCode);
        qputenv("FAKE_PROGRESS", "40000");
        auto stopped
            = scripted.createController(await(scripted.availableCameras()).at(0), ResolutionPreset::veryHigh, true);
        await(stopped->initialize());
        await(stopped->startVideoRecording());
        const QString kept = stopped->stopVideoRecordingNow();
        EXPECT_EQ(!kept.isEmpty(), c.kept);
        EXPECT_EQ(recordingsIn(output.path()).size(), c.kept ? 1 : 0);
        if (c.kept) {
            EXPECT_EQ(contentOf(kept), contentOf(c.file));
            QFile::remove(kept);
        }
        await(stopped->dispose());
    }
}

namespace {

struct Run {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// A program that may fail: the failure is what is looked at.
Run runAllowingFailure(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(120000);
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
        process.readAllStandardError() };
}

// The length ffprobe gives the file; 0 when it cannot read one.
double probedSeconds(const QString& path)
{
    const auto probe
        = runAllowingFailure("ffprobe", { "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path });
    return probe.exitCode == 0 ? probe.output.trimmed().toDouble() : 0.0;
}

// The end of the latest media whose bytes lie wholly before `offset` of the file.
double secondsWrittenBefore(const QString& path, qint64 offset)
{
    const auto packets = runToEnd("ffprobe",
        { "-v", "error", "-show_entries", "packet=pts_time,duration_time,pos,size", "-of", "csv=p=0", path });
    double end = 0;
    for (const auto& line : packets.split('\n')) {
        const auto fields = line.trimmed().split(',');
        if (fields.size() < 4) {
            continue;
        }
        if (fields[2].toLongLong() + fields[3].toLongLong() <= offset) {
            end = std::max(end, fields[0].toDouble() + fields[1].toDouble());
        }
    }
    return end;
}

} // namespace

// A power cut keeps of a recording whatever had reached the disk: the file cut off anywhere. While
// it records, and once a cut-off copy is collected as a leftover, it plays to its end without an
// error and covers the time written up to the cut, less the fragment under way (a second).
TEST_F(SyntheticCameraTest, ARecordingCutOffAnywherePlaysUpToTheCut)
{
    constexpr double kFragmentSeconds = 1.0;
    constexpr double kSlackSeconds = 0.15;
    auto controller = camera.createController(await(camera.availableCameras()).at(0), ResolutionPreset::veryHigh, true);
    await(controller->initialize());
    await(controller->startVideoRecording());
    ASSERT_EQ(recordingsIn(output.path()).size(), 1);
    const QString live = QDir(output.path()).filePath(recordingsIn(output.path()).first());
    ASSERT_TRUE(QTest::qWaitFor([&] { return probedSeconds(live) >= 5.0; }, 60000))
        << "a recording under way does not play";
    const QString recording = await(controller->stopVideoRecording());
    await(controller->dispose());
    const qint64 size = QFileInfo(recording).size();

    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE("seed " + std::to_string(seed));
    QRandomGenerator random(seed);
    QTemporaryDir folder;
    struct Cut {
        QString path;
        qint64 offset;
    };
    QList<Cut> cuts;
    // Early, middle and late in the file, each at a random byte of a stretch a tenth of it long.
    for (const double from : { 0.2, 0.45, 0.7, 0.9 }) {
        const qint64 offset = qint64(size * from) + qint64(random.bounded(quint32(size / 10)));
        const QString copy = QDir(folder.path()).filePath(QStringLiteral("VID_cut_at_%1.mp4").arg(offset));
        ASSERT_TRUE(QFile::copy(recording, copy));
        ASSERT_TRUE(QFile::resize(copy, offset));
        cuts.append({ copy, offset });
    }

    const auto collected = RecordingLeftovers::collect(folder.path());
    for (const auto& cut : cuts) {
        SCOPED_TRACE(QStringLiteral("cut at %1 of %2 bytes").arg(cut.offset).arg(size).toStdString());
        ASSERT_TRUE(collected.contains(cut.path));
        EXPECT_TRUE(RecordingFileCheck::plays(cut.path));
        const auto decoded
            = runAllowingFailure("ffmpeg", { "-v", "error", "-nostdin", "-i", cut.path, "-f", "null", "-" });
        EXPECT_EQ(decoded.exitCode, 0);
        EXPECT_TRUE(decoded.errors.isEmpty()) << decoded.errors.left(2000).toStdString();
        const double written = secondsWrittenBefore(recording, cut.offset);
        const double kept = probedSeconds(cut.path);
        EXPECT_GE(kept, written - kFragmentSeconds - kSlackSeconds) << "written " << written;
        EXPECT_LE(kept, written + kSlackSeconds) << "written " << written;
    }
}

// A program killed while it records: its FFmpeg dies with it, and the recording plays up to its
// last whole fragment once collected. The next collection of the camera's folder hands over every
// recording that no running program writes and that holds media, whether it plays or not, and
// removes only the empty ones.
TEST(CameraLeftoversTest, AKilledRecordingPlaysAndIsCollectedWithEveryLeftoverThatHoldsMedia)
{
    QTemporaryDir folder;
    QProcess program;
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.setReadChannel(QProcess::StandardOutput);
    program.start(
        QDir(qEnvironmentVariable("VANDREL_OUTPUT_DIR")).filePath("synthetic_camera_child"), { folder.path() });
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return program.canReadLine() || program.state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(program.readLine().trimmed(), "recording") << program.readAllStandardError().toStdString();
    const auto killed = recordingsIn(folder.path());
    ASSERT_EQ(killed.size(), 1);
    const QString killedPath = QDir(folder.path()).filePath(killed.first());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(killedPath).size() > 32 * 1024; }, 60000));
    program.kill();
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, 30000));
    // The camera's FFmpeg ends with the program.
    ASSERT_TRUE(QTest::qWaitFor([&] { return processesMentioning(folder.path()).isEmpty(); }, 30000));

    const QString playable = QDir(folder.path()).filePath("VID_finished.mp4");
    makeClip(playable, 1);
    const QString empty = QDir(folder.path()).filePath("VID_empty.mp4");
    writeFile(empty, {});
    const QString truncated = QDir(folder.path()).filePath("VID_truncated.mp4");
    writeFile(truncated, contentOf(playable).left(int(QFileInfo(playable).size() / 2)));
    const QString noStreams = QDir(folder.path()).filePath("VID_no_streams.mp4");
    makeFileWithoutStreams(noStreams);
    // A lock whose recording is gone.
    writeFile(QDir(folder.path()).filePath("VID_gone.mp4.lock"), "1\n");

    // A recording under way in this program, on another camera of the same folder.
    SyntheticCamera running(SyntheticCamera::Options { {}, QSize(320, 240), 15, folder.path() });
    auto recorder = running.createController(await(running.availableCameras()).at(0), ResolutionPreset::veryHigh, true);
    await(recorder->initialize());
    await(recorder->startVideoRecording());
    const auto withLive = recordingsIn(folder.path());
    QString live;
    for (const auto& name : withLive) {
        if (!killed.contains(name) && name.startsWith("VID_2")) {
            live = QDir(folder.path()).filePath(name);
        }
    }
    ASSERT_FALSE(live.isEmpty()) << withLive.join(", ").toStdString();

    SyntheticCamera next(SyntheticCamera::Options { {}, QSize(320, 240), 15, folder.path() });
    const auto collected = next.collectLeftoverRecordings();

    struct Case {
        QString path;
        bool collected;
        bool exists;
    };
    const QList<Case> cases {
        { killedPath, true, true },
        { playable, true, true },
        // Cut short: it does not play, but it holds the footage a repair may save.
        { truncated, true, true },
        { empty, false, false },
        { noStreams, false, false },
        { live, false, true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(collected.contains(c.path), c.collected) << c.path.toStdString();
        EXPECT_EQ(QFileInfo::exists(c.path), c.exists) << c.path.toStdString();
        if (c.path != live) {
            EXPECT_FALSE(QFileInfo::exists(c.path + ".lock")) << c.path.toStdString();
        }
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(folder.path()).filePath("VID_gone.mp4.lock")));
    EXPECT_TRUE(RecordingFileCheck::plays(killedPath));
    EXPECT_EQ(streamsOf(killedPath), QStringList({ "video:h264", "audio:aac" }));
    EXPECT_TRUE(RecordingFileCheck::plays(await(recorder->stopVideoRecording())));
    await(recorder->dispose());
}

TEST(CameraChoiceTest, TheEnvironmentChoosesElseAMachineWithoutCamerasGetsTheSyntheticOne)
{
    const QByteArray old = qgetenv("VANDREL_CAMERA");
    struct Case {
        const char* value;
        bool synthetic;
    };
    const bool machineHasCameras = QtCamera::hasCameras();
    for (const auto& c : { Case { "synthetic", true }, Case { "system", false }, Case { "", !machineHasCameras } }) {
        qputenv("VANDREL_CAMERA", c.value);
        const auto camera = Camera::create(QString());
        EXPECT_EQ(dynamic_cast<SyntheticCamera*>(camera.get()) != nullptr, c.synthetic) << c.value;
        EXPECT_EQ(dynamic_cast<QtCamera*>(camera.get()) != nullptr, !c.synthetic) << c.value;
    }
    qputenv("VANDREL_CAMERA", old);
}
