// The recorder's entry page and recording screen (on the synthetic camera, so the preview is a real
// FFmpeg picture), its cancel confirmation, its alerts and its note of kept recordings, in the
// recorder's own string table.

#include "app/plugins/device_orientation/device_orientation_windows_platform.h"
#include "app/recorder/camera_page.h"
#include "app/recorder/camera_preview_page.h"
#include "app/recorder/cancel_confirm_view.h"
#include "app/recorder/dialog_utils.h"
#include "app/recorder/localized.h"
#include "app/recorder/recorder_localized.h"
#include "platform/engine/navigation/navigator.h"
#include "platform/plugins/battery/sysfs_battery.h"
#include "platform/plugins/camera/synthetic_camera.h"
#include "tests/screenshots/page_screenshot.h"
#include "tests/screenshots/ui_scenes.h"
#include "tests/support/wait_bound.h"

#include <QAbstractButton>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

namespace vandrel::test_support {

namespace {

using namespace recorder;

// A display that never reports landscape, so the entry page keeps its hint.
class PortraitDisplay : public app_plugins::DeviceOrientationWindowsPlatform {
public:
    // Returns an empty subscription and never calls the listener, so no orientation change reaches
    // the page.
    engine::EventSubscription onOrientationChanged(Listener) override { return engine::EventSubscription(); }
};

// The recorder's working folders go below the scene's own folder, never into the user's documents.
class SceneHome {
public:
    // The current HOME is saved before it is overwritten, so that the destructor can put it back.
    explicit SceneHome(const QString& workDir)
        : m_old(qgetenv("HOME"))
    {
        const QString home = QDir(workDir).filePath(QStringLiteral("recorder_home"));
        // mkpath creates recorder_home and its Documents folder below the scene folder, and
        // succeeds if they already exist.
        QDir().mkpath(QDir(home).filePath(QStringLiteral("Documents")));
        qputenv("HOME", QFile::encodeName(home));
    }
    // In recordingScene this runs after render returns, so the whole render, including the
    // arrangement, sees the redirected HOME.
    ~SceneHome() { qputenv("HOME", m_old); }

private:
    QByteArray m_old;
};

// The synthetic camera, at 640x360, writes into recorder_camera below workDir. The platform is
// completed by a sysfs battery, a coroutine that always yields the same fixed value, and the
// system clock.
RecorderPlatform scenePlatform(const QString& workDir)
{
    platform::SyntheticCamera::Options options;
    options.size = QSize(640, 360);
    options.outputFolder = QDir(workDir).filePath(QStringLiteral("recorder_camera"));
    return RecorderPlatform { std::make_shared<platform::SyntheticCamera>(options),
        std::make_shared<platform::SysfsBattery>(), []() -> QCoro::Task<qint64> { co_return 100'000'000'000; },
        std::make_shared<services::SystemClock>() };
}

bool cameraOpen(CameraPreviewPage& page)
{
    // The checks short-circuit from left to right, so cameraController() is dereferenced only
    // after it is known to be non-null.
    return page.controller().state().isCameraInit && page.controller().cameraController() != nullptr
        && page.controller().cameraController()->isInitialized();
}

// The recording screen, opened and showing its camera's picture; `arrange` then sets the scene,
// and it is pictured once `ready` holds (when given).
QImage recordingScene(const QString& workDir,
    const std::function<void(CameraPreviewPage&, engine::Navigator&)>& arrange,
    const std::function<bool(CameraPreviewPage&)>& ready = {})
{
    // Declared first so that it outlives the page's whole render.
    SceneHome home(workDir);
    auto* page = new CameraPreviewPage(scenePlatform(workDir), nullptr);
    // Shared between the arrangement, which sets it, and the ready check, which reads it; each
    // lambda keeps its own copy of the pointer.
    auto arranged = std::make_shared<bool>(false);
    return PageScreenshot::render(
        page,
        [page, arrange, arranged](engine::Navigator& navigator) {
            // If the camera does not open within kHangMs, the arrangement returns without setting
            // `arranged`, and the ready check can then never pass.
            if (!QTest::qWaitFor([page] { return cameraOpen(*page); }, kHangMs)) {
                return;
            }
            // A few preview frames.
            QSignalSpy frames(page->controller().cameraController(), &platform::CameraController::previewFrame);
            // The spy is attached only after the camera opens, so these three frames all arrive
            // after initialisation.
            if (!QTest::qWaitFor([&frames] { return frames.count() >= 3; }, kHangMs)) {
                return;
            }
            // An empty arrangement leaves the page untouched, which is how the idle scene is made.
            if (arrange) {
                arrange(*page, navigator);
            }
            *arranged = true;
        },
        // A camera that never opened leaves no picture to take.
        [page, ready, arranged] { return *arranged && PageScreenshot::topmostShown() && (!ready || ready(*page)); });
}

} // namespace

// The provider sets the recorder's locale from the tag; a tag that does not parse falls back to
// English.
static const SceneProviderRegistration registration([](const QString& localeTag, const QString& workDir) {
    RecorderLocalized::setLocale(
        services::AppLocale::fromLanguageTag(localeTag).value_or(services::AppLocale { QStringLiteral("en"), {} }));
    QList<UiScene> scenes;
    scenes.append({ QStringLiteral("recorder_entry_landscape_hint"), [] {
                       // Swapped in before the page is constructed, so CameraPage picks up the
                       // display that never turns.
                       app_plugins::DeviceOrientationWindowsPlatform::setInstance(std::make_shared<PortraitDisplay>());
                       return PageScreenshot::render(new CameraPage);
                   } });
    // No arrangement and no ready check: the picture is the open camera with live frames.
    scenes.append({ QStringLiteral("recorder_idle"), [workDir] { return recordingScene(workDir, {}); } });
    scenes.append({ QStringLiteral("recorder_recording"), [workDir] {
                       return recordingScene(
                           workDir,
                           [](CameraPreviewPage& page, engine::Navigator&) { page.controller().pressRecord(); },
                           // Three seconds recorded: the clock in the picture has moved.
                           [](CameraPreviewPage& page) {
                               // A text comparison, which orders times correctly while they keep
                               // the zero-padded "mm:ss" form. For example, "00:02" < "00:03" <=
                               // "00:12".
                               return page.controller().state().recordingTimeString >= QStringLiteral("00:03");
                           });
                   } });
    scenes.append({ QStringLiteral("recorder_paused_time_left"), [workDir] {
                       return recordingScene(workDir, [](CameraPreviewPage& page, engine::Navigator&) {
                           // Late in a long recording: 38:05 recorded, under two minutes left.
                           auto& notifier = page.controller().notifier();
                           // The notifier is set directly rather than through recording, so the
                           // picture shows these fixed values without waiting out a long
                           // recording.
                           notifier.setRecordingStatus(RecordStatus::pause);
                           notifier.setIsShowTimeIndicator(true);
                           notifier.setRecordingTimeString(QStringLiteral("38:05"));
                           notifier.setRecordingTimeLeftString(
                               Localized::string(QStringLiteral("recorder__time_left_msg")).replace("%d", "2"));
                           notifier.setIsShowTimeLeftString(true);
                           notifier.setIsShowDoneBtn(true);
                       });
                   } });
    scenes.append({ QStringLiteral("recorder_cancel_confirm"), [workDir] {
                       return recordingScene(
                           workDir, [](CameraPreviewPage& page, engine::Navigator&) { page.controller().pressClose(); },
                           [](CameraPreviewPage& page) {
                               // Ready once the confirmation view opened by pressClose exists and
                               // is visible.
                               const auto* confirm = page.findChild<CancelConfirmView*>();
                               return confirm != nullptr && confirm->isVisible();
                           });
                   } });
    // An opening that names where recorded parts were kept: after a failed merge, or a screen that
    // went without saving.
    scenes.append({ QStringLiteral("recorder_unsaved_parts_named"), [workDir] {
                       return recordingScene(
                           workDir,
                           [workDir](CameraPreviewPage& page, engine::Navigator&) {
                               // The localized prefix is joined to a path below workDir's
                               // recorder_home, written with native separators. untilDismissed
                               // keeps the bar up until the picture is taken.
                               emit page.controller().snackBar(
                                   Localized::string(QStringLiteral("recorder__unsaved_parts_kept_in"))
                                       + QDir::toNativeSeparators(QDir(workDir).filePath(QStringLiteral(
                                           "recorder_home/Documents/VandrelCapture/result/unsaved_1765800000000"))),
                                   SnackBarDuration::untilDismissed);
                           },
                           [](CameraPreviewPage& page) {
                               // Found by its object name; the scene counts as ready only once the
                               // bar is visible.
                               const auto* snackBar = page.findChild<QWidget*>(QStringLiteral("recorder__snack_bar"));
                               return snackBar != nullptr && snackBar->isVisible();
                           });
                   } });
    // Each entry pairs a scene name with a dialog opener of the same signature, and the loop below
    // makes one scene from each.
    const std::pair<QString, QCoro::Task<bool> (*)(QWidget*)> alerts[] = {
        { QStringLiteral("recorder_low_battery_dialog"), &DialogUtils::showLowBatteryAlertDialog },
        { QStringLiteral("recorder_low_storage_dialog"), &DialogUtils::showLowStorageAlertDialog },
    };
    for (const auto& [name, show] : alerts) {
        // The init-capture copies the function pointer out of the structured binding into the
        // lambda.
        scenes.append({ name, [workDir, show = show] {
                           return recordingScene(
                               workDir, [show](CameraPreviewPage& page, engine::Navigator&) { show(&page); },
                               [](CameraPreviewPage& page) { return PageScreenshot::shownOver(&page); });
                       } });
    }
    return scenes;
});

} // namespace vandrel::test_support
