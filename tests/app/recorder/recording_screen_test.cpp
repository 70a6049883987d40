// The recording screen driven on the synthetic camera, which writes real video files: segments,
// the merge, gallery copies, the event log, camera switch and torch, the lifecycle, and a merge
// that fails without losing the recording.

#include "app/recorder/camera_preview_page.h"
#include "app/recorder/ffmpeg_media_processor_windows.h"
#include "app/recorder/path_utils.h"
#include "app/recorder/save2gallery.h"
#include "platform/engine/navigation/navigator.h"
#include "platform/plugins/camera/synthetic_camera.h"
#include "tests/support/fakes/recorder_fakes.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_home.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vandrel::recorder;
using namespace vandrel::test_support;
using vandrel::engine::Navigator;
using vandrel::engine::RouteCompletion;

namespace {

// Every picture of the file, scaled to 16 x 16 RGB, in playing order.
QByteArray picturesOf(const QString& path)
{
    return runToEnd("ffmpeg",
        { "-v", "error", "-i", path, "-map", "0:v:0", "-vf", "scale=16:16", "-fps_mode", "passthrough", "-f",
            "rawvideo", "-pix_fmt", "rgb24", "pipe:1" });
}

double durationOf(const QString& path)
{
    return runToEnd("ffprobe", { "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path })
        .trimmed()
        .toDouble();
}

QString ffmpegRoot()
{
    static QTemporaryDir root;
    return root.path();
}

class RecordingScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Save2Gallery::setIsAutoSave(false);
        useProcessor(std::make_shared<FFmpegMediaProcessorWindows>(locationUnder(ffmpegRoot())));
        battery = std::make_shared<FakeBattery>();
        vandrel::platform::SyntheticCamera::Options options;
        options.size = QSize(320, 240);
        options.frameRate = 15;
        options.outputFolder = cameraFolder.path();
        platform = RecorderPlatform { std::make_shared<vandrel::platform::SyntheticCamera>(options), battery,
            []() -> QCoro::Task<qint64> { co_return 100'000'000'000; },
            std::make_shared<vandrel::services::SystemClock>() };
        navigator.resize(960, 540);
        navigator.pushRoute(new QWidget);
        navigator.show();
    }
    void TearDown() override
    {
        if (page && !route->isCompleted()) {
            awaitTask(page->controller().endRecordExitPage(true));
            EXPECT_TRUE(QTest::qWaitFor([this] { return route->isCompleted(); }, 20000));
        }
        vandrel::engine::AppLifecycle::instance().handleAppLifecycleStateChanged(
            vandrel::engine::AppLifecycleState::resumed);
        MediaProcessor::setInstance(nullptr);
    }

    void useProcessor(std::shared_ptr<MediaProcessor> inner)
    {
        processor = std::make_shared<CountingMediaProcessor>(std::move(inner));
        MediaProcessor::setInstance(processor);
    }

    void open()
    {
        page = new CameraPreviewPage(platform, nullptr);
        vandrel::engine::RouteOptions options;
        options.onBackRefused = [p = QPointer(page)] { p->requestBack(); };
        route = navigator.pushRoute(page, options);
        QObject::connect(&page->controller(), &CameraPreviewController::snackBar,
            [this](const QString& message) { snackBars.append(message); });
        QObject::connect(&page->controller(), &CameraPreviewController::finished,
            [this](const std::optional<RecorderResult>&) { finalLog = page->controller().state().logList; });
        ASSERT_TRUE(waitFor([this] {
            return state().isCameraInit && state().isRecordBtnEnabled
                && page->controller().cameraController() != nullptr
                && page->controller().cameraController()->isInitialized();
        }));
    }

    const CameraState& state() const { return page->controller().state(); }
    bool waitFor(const std::function<bool()>& condition, int ms = 20000) { return QTest::qWaitFor(condition, ms); }
    QAbstractButton* control(const QString& name) { return page->findChild<QAbstractButton*>(name); }
    void click(const QString& name)
    {
        auto* button = control(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        ASSERT_TRUE(button->isVisible()) << name.toStdString();
        ASSERT_TRUE(button->isEnabled()) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Lets the running recording gather media: its file in the camera's folder grows past its first
    // buffer, however long that takes on this machine.
    void letTheRecordingRun()
    {
        ASSERT_TRUE(waitFor(
            [this] {
                for (const auto& file : filesIn(cameraFolder.path())) {
                    if (file.endsWith(".mp4") && QFileInfo(file).size() > 32 * 1024) {
                        return true;
                    }
                }
                return false;
            },
            60000));
    }
    // Record, then pause once the control is back (from the third second).
    void recordSegment()
    {
        click("RecordButton");
        ASSERT_TRUE(waitFor([this] { return state().recordStatus == RecordStatus::recording; }));
        ASSERT_TRUE(waitFor([this] { return state().isRecordBtnEnabled; }));
        click("RecordButton");
        ASSERT_TRUE(
            waitFor([this] { return state().recordStatus == RecordStatus::pause && !state().isShowWaitingDialog; }));
    }
    std::optional<RecorderResult> result()
    {
        EXPECT_TRUE(waitFor([this] { return route->isCompleted(); }, 60000));
        const auto value = route->value();
        if (!value.isValid()) {
            return std::nullopt;
        }
        return value.value<RecorderResult>();
    }
    static QStringList filesIn(const QString& folder)
    {
        QStringList files;
        for (const auto& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
            files.append(QDir(folder).filePath(name));
        }
        return files;
    }

    TempHome home;
    QTemporaryDir cameraFolder;
    std::shared_ptr<FakeBattery> battery;
    std::shared_ptr<CountingMediaProcessor> processor;
    RecorderPlatform platform;
    Navigator navigator;
    QPointer<CameraPreviewPage> page;
    std::shared_ptr<RouteCompletion> route;
    QStringList snackBars;
    QStringList finalLog;
};

} // namespace

TEST_F(RecordingScreenTest, ThreeSegmentsAreMergedIntoOneVideoAndEveryPieceKeptInTheGallery)
{
    Save2Gallery::setIsAutoSave(true);
    open();
    recordSegment();
    // The other camera paints another pattern, so the segments differ from their first picture on.
    click("SwitchCameraButton");
    ASSERT_TRUE(waitFor([this] {
        return state().isSwitchCameraBtnEnabled && state().isRecordBtnEnabled && state().isCameraInit
            && page->controller().cameraController() != nullptr
            && page->controller().cameraController()->isInitialized();
    }));
    click("RecordButton");
    ASSERT_TRUE(waitFor([this] { return state().recordStatus == RecordStatus::recording; }));
    ASSERT_TRUE(waitFor([this] { return state().isRecordBtnEnabled; }));
    click("RecordButton");
    ASSERT_TRUE(
        waitFor([this] { return state().recordStatus == RecordStatus::pause && !state().isShowWaitingDialog; }));
    click("RecordButton");
    ASSERT_TRUE(waitFor([this] { return state().recordStatus == RecordStatus::recording; }));
    letTheRecordingRun();
    // Done, as the done control runs it: the running recording becomes the last segment.
    auto ending = page->controller().endRecordExitPage();
    const auto video = result();

    ASSERT_TRUE(video.has_value());
    ASSERT_TRUE(video->isFile());
    const QString output = video->value();
    EXPECT_EQ(QFileInfo(output).path(), PathUtils::getResultDirectory());
    EXPECT_TRUE(QFileInfo(output).fileName().endsWith(QStringLiteral(".mp4")));
    EXPECT_EQ(streamsOf(output), QStringList({ "video:h264", "audio:aac" }));
    EXPECT_EQ(processor->runs, 1);

    // The gallery holds the three segments and the merged video; their lengths add up.
    const auto gallery = filesIn(PathUtils::getGalleryDirectory());
    ASSERT_EQ(gallery.size(), 4);
    double segmentsTotal = 0;
    for (const auto& file : gallery) {
        if (QFileInfo(file).fileName() != QFileInfo(output).fileName()) {
            segmentsTotal += durationOf(file);
        }
    }
    EXPECT_NEAR(durationOf(output), segmentsTotal, 0.5);
    EXPECT_TRUE(filesIn(PathUtils::getTempDirectory()).isEmpty());

    // The event log, entry by entry.
    ASSERT_EQ(finalLog.size(), 9) << finalLog.join('\n').toStdString();
    EXPECT_EQ(finalLog[0], "starRecord");
    EXPECT_EQ(finalLog[2], "switchCam-cam:CameraLensDirection.back");
    EXPECT_EQ(finalLog[3], "resume");
    EXPECT_EQ(finalLog[5], "resume");
    QStringList segments;
    QByteArray recordedPictures;
    for (int i : { 1, 4, 6 }) {
        const QString prefix = i == 6 ? "stop-pathExist:true-path:" : "pause-pathExist:true-path:";
        ASSERT_TRUE(finalLog[i].startsWith(prefix)) << finalLog[i].toStdString();
        const QString cameraFile = finalLog[i].mid(prefix.size());
        EXPECT_EQ(QFileInfo(cameraFile).path(), cameraFolder.path());
        EXPECT_FALSE(QFileInfo::exists(cameraFile));
        segments.append(QDir(PathUtils::getTempDirectory()).filePath(QFileInfo(cameraFile).fileName()));
        recordedPictures
            += picturesOf(QDir(PathUtils::getGalleryDirectory()).filePath(QFileInfo(cameraFile).fileName()));
    }
    // The list FFmpeg read names the segments in recording order, and the log shows that list.
    EXPECT_EQ(
        processor->givenList, "file '" + segments[0] + "'\nfile '" + segments[1] + "'\nfile '" + segments[2] + "'");
    EXPECT_EQ(finalLog[7], "path2File-list:[" + processor->givenList.split('\n').join(", ") + "]");
    const QString stamp = QFileInfo(output).completeBaseName();
    const QString list = QDir(PathUtils::getTempDirectory()).filePath(stamp + ".txt");
    EXPECT_EQ(finalLog[8], "merge-command:-f concat -safe 0 -y -i \"" + list + "\" -c copy \"" + output + "\"");
    // The merged video shows every picture of the segments, in recording order.
    EXPECT_TRUE(picturesOf(output) == recordedPictures);
}

TEST_F(RecordingScreenTest, OneUninterruptedRecordingIsMovedWithoutFFmpeg)
{
    open();
    recordSegment();
    const QString stored = state().videoList.value(0);
    ASSERT_FALSE(stored.isEmpty());
    click("DoneButton");
    const auto video = result();
    ASSERT_TRUE(video.has_value());
    EXPECT_TRUE(video->isFile());
    EXPECT_EQ(video->value(), QDir(PathUtils::getResultDirectory()).filePath(QFileInfo(stored).fileName()));
    EXPECT_EQ(streamsOf(video->value()), QStringList({ "video:h264", "audio:aac" }));
    EXPECT_EQ(processor->runs, 0);
    EXPECT_TRUE(filesIn(PathUtils::getGalleryDirectory()).isEmpty());
    EXPECT_TRUE(filesIn(PathUtils::getTempDirectory()).isEmpty());
}

TEST_F(RecordingScreenTest, SwitchingCamerasAndTheTorchAndTheCancelConfirmation)
{
    open();
    EXPECT_TRUE(control("SwitchCameraButton")->isVisible());
    EXPECT_FALSE(control("FlashButton")->isVisible());
    click("SwitchCameraButton");
    ASSERT_TRUE(waitFor(
        [this] { return state().isShowFlashBtn && state().isSwitchCameraBtnEnabled && state().isFlashBtnEnable; }));
    EXPECT_EQ(page->controller().cameraController()->description().lensDirection,
        vandrel::platform::CameraLensDirection::back);
    click("FlashButton");
    ASSERT_TRUE(waitFor([this] { return state().isFlashOn; }));
    click("FlashButton");
    ASSERT_TRUE(waitFor([this] { return !state().isFlashOn && state().isFlashBtnEnable; }));
    click("SwitchCameraButton");
    ASSERT_TRUE(waitFor([this] { return !state().isShowFlashBtn && state().isSwitchCameraBtnEnabled; }));
    EXPECT_EQ(state().logList,
        QStringList({ "switchCam-cam:CameraLensDirection.back", "switchCam-cam:CameraLensDirection.front" }));

    // The back action (Escape, the window's close button) is refused and asks instead; "No"
    // returns to the screen unchanged.
    EXPECT_TRUE(navigator.handleBackAction());
    ASSERT_TRUE(waitFor([this] { return state().isShowCancelConfirm; }));
    click("CancelRecordOptionNo");
    EXPECT_FALSE(state().isShowCancelConfirm);
    EXPECT_FALSE(route->isCompleted());
    recordSegment();
    click("CloseButton");
    click("CancelRecordOptionConfirm");
    EXPECT_FALSE(result().has_value());
    EXPECT_TRUE(filesIn(PathUtils::getTempDirectory()).isEmpty());
    EXPECT_TRUE(filesIn(PathUtils::getResultDirectory()).isEmpty());
}

TEST_F(RecordingScreenTest, APausedApplicationPausesARunningRecording)
{
    open();
    click("RecordButton");
    ASSERT_TRUE(waitFor([this] { return state().recordStatus == RecordStatus::recording; }));
    letTheRecordingRun();
    vandrel::engine::AppLifecycle::instance().handleAppLifecycleStateChanged(
        vandrel::engine::AppLifecycleState::paused);
    ASSERT_TRUE(
        waitFor([this] { return state().recordStatus == RecordStatus::pause && state().videoList.size() == 1; }));
    EXPECT_TRUE(QFileInfo::exists(state().videoList.first()));

    vandrel::engine::AppLifecycle::instance().handleAppLifecycleStateChanged(
        vandrel::engine::AppLifecycleState::resumed);
    ASSERT_TRUE(waitFor([this] {
        return state().logList.contains("continue-record:isListNotEmpty-true") && state().isCameraInit
            && page->controller().cameraController()->isInitialized();
    }));
    EXPECT_EQ(state().recordStatus, RecordStatus::pause);
    EXPECT_EQ(state().videoList.size(), 1);
}

TEST_F(RecordingScreenTest, AFailedMergeKeepsTheSegmentsInResultAndReturnsTheLog)
{
    struct Case {
        const char* name;
        bool withoutFFmpeg;
        QString failure;
    };
    const QList<Case> cases {
        { "FFmpeg missing", true, QStringLiteral("fail-error:Missing FFmpeg component") },
        { "damaged segment", false, QStringLiteral("fail-error:Damaged segment: ") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.withoutFFmpeg) {
            QTemporaryDir empty;
            useProcessor(std::make_shared<FFmpegMediaProcessorWindows>(
                locationUnder(empty.path(), QDir(empty.path()).filePath("missing.zip"))));
        } else {
            useProcessor(std::make_shared<FFmpegMediaProcessorWindows>(locationUnder(ffmpegRoot())));
        }
        snackBars.clear();
        open();
        recordSegment();
        if (!c.withoutFFmpeg) {
            QFile damaged(state().videoList.first());
            ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
            damaged.write("not a video any more");
        }
        click("RecordButton");
        ASSERT_TRUE(waitFor([this] { return state().recordStatus == RecordStatus::recording; }));
        letTheRecordingRun();
        auto ending = page->controller().endRecordExitPage();
        const auto outcome = result();

        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(outcome->kind(), RecorderResult::Kind::eventLog);
        const auto log = outcome->value().split('\n');
        EXPECT_TRUE(log.last().startsWith(c.failure)) << log.last().toStdString();
        QStringList kept;
        for (const auto& entry : log) {
            if (entry.startsWith("keep-segment-path:")) {
                kept.append(entry.mid(QStringLiteral("keep-segment-path:").size()));
            }
        }
        ASSERT_EQ(kept.size(), 2);
        // The segments lie together in a folder of "result", which the message names.
        const QString folder = QFileInfo(kept.first()).path();
        EXPECT_EQ(QFileInfo(folder).path(), PathUtils::getResultDirectory());
        EXPECT_TRUE(snackBars.contains("code: 619, Saving video failed, the recorded parts are kept in " + folder))
            << snackBars.join('\n').toStdString();
        for (const auto& file : kept) {
            EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        }
        EXPECT_EQ(filesIn(folder), kept);
        // Nothing of the failed output is left beside them.
        EXPECT_TRUE(filesIn(PathUtils::getResultDirectory()).isEmpty());
        QDir(folder).removeRecursively();
    }
}
