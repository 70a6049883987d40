// How the recording screen lists and opens cameras, and what it says when they refuse.

#include "app/recorder/camera_preview_controller.h"
#include "app/recorder/recorder_platform.h"
#include "tests/support/fakes/fake_clock.h"
#include "tests/support/fakes/recorder_fakes.h"
#include "tests/support/temp_home.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vandrel::recorder;
using namespace vandrel::test_support;
using vandrel::platform::CameraDescription;
using vandrel::platform::CameraException;
using vandrel::platform::CameraLensDirection;

namespace {

// Bundles a controller built on fakes with every snack-bar text it emits, in order.
struct Screen {
    explicit Screen(std::shared_ptr<FakeCamera> camera)
        : controller(RecorderPlatform { std::move(camera), std::make_shared<FakeBattery>(),
            []() -> QCoro::Task<qint64> { co_return 100'000'000'000; }, std::make_shared<FakeClock>() })
    {
        // Connected in the constructor, before open, so messages raised while opening are caught.
        QObject::connect(&controller, &CameraPreviewController::snackBar,
            [this](const QString& message) { snackBars.append(message); });
    }
    CameraPreviewController controller;
    QStringList snackBars;
};

QStringList namesOf(const QList<CameraDescription>& cameras)
{
    QStringList names;
    for (const auto& camera : cameras) {
        names.append(camera.name);
    }
    return names;
}

} // namespace

TEST(CameraSelectionTest, ARearCameraOfAListedDirectionGoesFirst)
{
    struct Case {
        QList<CameraDescription> reported;
        QStringList listed;
    };
    // In the first case a front camera whose name holds "Rear" moves ahead of A; in the second a
    // back camera named so keeps its place after A; in the third the two back cameras come first
    // in reverse order, then the external one.
    const QList<Case> cases {
        { { { "A", CameraLensDirection::front, "a" }, { "B Rear", CameraLensDirection::front, "b" } },
            { "B Rear", "A" } },
        { { { "A", CameraLensDirection::front, "a" }, { "C Rear", CameraLensDirection::back, "c" } },
            { "A", "C Rear" } },
        { { { "Rear 1", CameraLensDirection::back, "1" }, { "USB", CameraLensDirection::external, "2" },
              { "Rear 2", CameraLensDirection::back, "3" } },
            { "Rear 2", "Rear 1", "USB" } },
    };
    for (const auto& c : cases) {
        TempHome home;
        QTemporaryDir folder;
        auto camera = std::make_shared<FakeCamera>(folder.path());
        camera->cameras = c.reported;
        Screen screen(camera);
        awaitTask(screen.controller.open());
        EXPECT_EQ(namesOf(screen.controller.cameras()), c.listed);
        // Every case reports at least two cameras, and the switch button is expected to show.
        EXPECT_TRUE(screen.controller.state().isShowSwitchCameraBtn);
        // The first of the list is the one opened.
        EXPECT_EQ(screen.controller.cameraController()->description().name, c.listed.first());
    }
}

TEST(CameraSelectionTest, RefusalsAreReportedWithTheirCodes)
{
    struct Case {
        std::optional<CameraException> listError;
        std::optional<CameraException> initError;
        QString snackBar;
    };
    // Each expected text starts "code: N"; initialisation refusals add a readable sentence, then
    // the exception code, then its description or "null" when it has none.
    const QList<Case> cases {
        { CameraException("cameraListFailed", std::nullopt), std::nullopt, "code: 601, cameraListFailed, null" },
        { std::nullopt, CameraException("CameraAccessDenied", QStringLiteral("denied")),
            "code: 603, You have denied camera access, CameraAccessDenied, denied" },
        { std::nullopt, CameraException("AudioAccessRestricted", std::nullopt),
            "code: 608, audio access is restricted, AudioAccessRestricted, null" },
        // Any other code says nothing and leaves a black preview.
        { std::nullopt, CameraException("cameraNotReadable", QStringLiteral("busy")), QString() },
    };
    for (const auto& c : cases) {
        TempHome home;
        QTemporaryDir folder;
        auto camera = std::make_shared<FakeCamera>(folder.path());
        camera->listError = c.listError;
        camera->initError = c.initError;
        Screen screen(camera);
        awaitTask(screen.controller.open());
        // When no message is expected the wait passes at once, so absence is checked right after
        // open returns.
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.snackBar.isEmpty() || !screen.snackBars.isEmpty(); }, 20000));
        if (c.snackBar.isEmpty()) {
            EXPECT_TRUE(screen.snackBars.isEmpty());
        } else {
            ASSERT_FALSE(screen.snackBars.isEmpty());
            EXPECT_EQ(screen.snackBars.first(), c.snackBar);
        }
        // A failed listing leaves no camera list and no initialised camera.
        if (c.listError) {
            // Nothing to show: the screen stays on its busy indicator.
            EXPECT_FALSE(screen.controller.state().isCameraInit);
            EXPECT_TRUE(screen.controller.cameras().isEmpty());
            continue;
        }
        // Once the list is read, isCameraInit is set even when every initialisation was refused.
        EXPECT_TRUE(screen.controller.state().isCameraInit);
        // A camera that keeps refusing is tried again a few times, then left alone.
        EXPECT_LE(camera->initializations, 5);
        EXPECT_TRUE(screen.snackBars.size() <= 4);
        // Recording needs an initialised camera.
        awaitTask(screen.controller.startRecordProcess());
        // The refusal message is the last snack bar, and the status stays stopped.
        EXPECT_EQ(screen.snackBars.last(), QStringLiteral("Error: select a camera first."));
        EXPECT_EQ(screen.controller.state().recordStatus, RecordStatus::stop);
    }
}

TEST(CameraSelectionTest, FreeSpaceIsReadWhereTheDocumentsFolderWillBe)
{
    TempHome home;
    // Removing Documents checks that the query needs the folder to exist no more than the screen
    // does.
    ASSERT_TRUE(QDir(home.documents()).removeRecursively());
    EXPECT_GT(awaitTask(RecorderPlatform::documentsFreeBytes()), 0);
}
