// The synthetic camera: two cameras, a preview fed by FFmpeg, recordings that are real MP4 files
// with picture and sound, the torch on the back camera only, and nothing left behind by dispose.

#include "platform/plugins/camera/camera_exception.h"
#include "platform/plugins/camera/qt_camera.h"
#include "platform/plugins/camera/synthetic_camera.h"
#include "platform/plugins/camera/synthetic_camera_controller.h"
#include "tests/support/media_fixtures.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vandrel::platform;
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

    await(controller->startVideoRecording());
    EXPECT_TRUE(controller->isRecordingVideo());
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(1500);
    const auto path = await(controller->stopVideoRecording());
    const double wallSeconds = clock.elapsed() / 1000.0;
    EXPECT_FALSE(controller->isRecordingVideo());
    EXPECT_TRUE(path.startsWith(output.path()));
    EXPECT_EQ(streamsOf(path), QStringList({ "video:h264", "audio:aac" }));
    // The pattern is encoded in real time: the file lasts about as long as the recording ran.
    EXPECT_NEAR(durationOf(path), wallSeconds, 0.7);
    EXPECT_THROW(await(controller->stopVideoRecording()), CameraException);

    await(controller->dispose());
    EXPECT_FALSE(controller->isInitialized());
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
    QTest::qWait(300);
    await(back->dispose());
    EXPECT_FALSE(back->isRecordingVideo());
    EXPECT_TRUE(QDir(output.path()).entryList(QDir::Files).isEmpty());
    await(front->dispose());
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
        const auto camera = Camera::create();
        EXPECT_EQ(dynamic_cast<SyntheticCamera*>(camera.get()) != nullptr, c.synthetic) << c.value;
        EXPECT_EQ(dynamic_cast<QtCamera*>(camera.get()) != nullptr, !c.synthetic) << c.value;
    }
    qputenv("VANDREL_CAMERA", old);
}
