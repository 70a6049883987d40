#pragma once

#include "app/recorder/camera_state_notifier.h"
#include "app/recorder/held_segments.h"
#include "app/recorder/recorder_dialog.h"
#include "app/recorder/recorder_platform.h"
#include "app/recorder/recorder_result.h"
#include "app/recorder/snack_bar_duration.h"
#include "platform/engine/app/app_lifecycle.h"
#include "platform/engine/app/event_subscription.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vandrel::platform {
class CameraException;
}

namespace vandrel::recorder {

class PausableTimer;

// The recording screen's logic: cameras, segments, the event log, the limits and the ending. The
// screen renders its CameraState and forwards presses; everything else happens here.
//
// Several flows overlap on the event loop (presses, the ticker, its per-minute check, lifecycle
// changes, dialogs). One rule keeps them apart: the first ending wins (done, the limit, a dialog's
// answer, the cancel confirmation), and from then on no other flow starts the camera, shows a
// dialog or reselects a camera; the ending waits for a camera start or stop still under way, so
// no segment is lost to a race.
//
// Only Done (or the limit, or a dialog's OK) and a confirmed cancel end a recording on purpose. A
// screen that goes any other way (the window closed, the session expired, the program ended) keeps
// what was recorded, the running part finished so that it plays, in a folder of "result" that every
// later opening names; so does an opening that finds what a killed program left.
class CameraPreviewController : public QObject, public engine::AppLifecycleObserver {
    Q_OBJECT
public:
    static constexpr qint64 kLowDiskSpace = 5'000'000'000;
    static constexpr int kRecordingLimitSeconds = 2400;

    using DialogPresenter = std::function<QCoro::Task<bool>(RecorderDialog)>;

    explicit CameraPreviewController(RecorderPlatform platform, QObject* parent = nullptr);
    ~CameraPreviewController() override;

    const CameraState& state() const { return m_notifier.state(); }
    CameraStateNotifier& notifier() { return m_notifier; }
    // The camera in use, for its preview; null between cameras.
    platform::CameraController* cameraController() const { return m_controller.get(); }
    const QList<platform::CameraDescription>& cameras() const { return m_cameras; }
    bool isBlinking() const { return m_blinking; }
    void setDialogPresenter(DialogPresenter presenter) { m_dialogs = std::move(presenter); }

    // After the screen's first frame: empty "rec_temp", battery, cameras.
    QCoro::Task<void> open();
    // The same, not awaited.
    void startOpening() { launch(open()); }

    // The controls.
    void pressRecord();
    void pressDone();
    void pressFlash();
    void pressSwitchCamera();
    void pressClose();
    void answerCancelConfirm(bool discard);

    // The steps, public so they can be driven one by one.
    QCoro::Task<void> startRecordProcess();
    QCoro::Task<void> pauseRecordProcess();
    QCoro::Task<void> resumeVideoRecording();
    QCoro::Task<void> setFlashModeOn(bool on);
    QCoro::Task<void> switchCamera();
    QCoro::Task<void> endRecordExitPage(bool isCancel = false);
    QCoro::Task<void> checkBatteryStorage(int tick);
    QCoro::Task<bool> lowOnSpace();
    // One second of recorded time has passed.
    void onTick();

    void didChangeAppLifecycleState(engine::AppLifecycleState state) override;

    // The event log as the screen returns it.
    QString writeLog2String() const;

signals:
    void snackBar(const QString& message, vandrel::recorder::SnackBarDuration duration = SnackBarDuration::timed);
    void blinkingChanged(bool blinking);
    // A new camera controller is in place (or none).
    void cameraControllerChanged();
    // The screen is done; a null result means it closes with nothing.
    void finished(std::optional<vandrel::recorder::RecorderResult> result);
    // No camera start or stop is under way any more.
    void cameraIdle();

private:
    QCoro::Task<void> initBatteryState();
    void updateBatteryState(platform::BatteryState state);
    QCoro::Task<void> checkBatteryIsEnough();
    QCoro::Task<void> initializeCamera();
    QCoro::Task<void> getAvailableCameras();
    QCoro::Task<void> selectCameraByIndex();
    QCoro::Task<void> onNewCameraSelected(platform::CameraDescription camera);
    QCoro::Task<void> setCameraControl(platform::CameraDescription camera);
    QCoro::Task<bool> startVideoRecording();
    QCoro::Task<QString> getVideoPath(bool pause);
    QCoro::Task<void> checkIsContinueRecord();
    QCoro::Task<void> endRecordVideo(bool isCancel);
    QCoro::Task<void> mergeVideoProcess(QStringList segments);
    QCoro::Task<void> exit();
    QCoro::Task<void> showDialogAndEnd(RecorderDialog dialog);
    QCoro::Task<void> waitForCameraIdle();
    QCoro::Task<void> pauseIfInBackground();
    QCoro::Task<void> delay(std::chrono::milliseconds duration);

    void startRecordingTimer();
    void cancelRecordingTimer();
    void clearDirectory();
    // At opening: what earlier screens recorded and never handed over goes where it is named.
    void collectLeftovers();
    // The screen goes without an ending of its own, or in the middle of one.
    void keepWhatIsRecorded();
    void resetFlashBtnState(bool isEnableFlashBtn);
    void appendLog(const QString& entry);
    void setBlinking(bool blinking);
    // Moves the segments into a folder of "result" of their own; its path, or empty when none moved.
    QString keepSegments(const QStringList& segments, qint64 stamp);
    void remindOfUnsavedRecordings();
    // Saving failed; `keptIn` names the folder that holds the recorded parts, when one does.
    void showSavingFailed(const QString& keptIn);
    void handleCameraInitException(const platform::CameraException& error);
    void showCameraException(int code, const QString& message, const platform::CameraException& error);
    void showException(int code, const QString& message, const QString& exception);
    void reselectFirstCamera();
    // Fire-and-forget: a flow that nobody awaits must not let an exception escape.
    void launch(QCoro::Task<void> task);

    RecorderPlatform m_platform;
    CameraStateNotifier m_notifier;
    DialogPresenter m_dialogs;
    QList<platform::CameraDescription> m_cameras;
    // The stored segments, locked against another running copy's opening.
    HeldSegments m_held;
    std::unique_ptr<platform::CameraController> m_controller;
    engine::EventSubscription m_batterySubscription;
    std::unique_ptr<PausableTimer> m_timer;
    int m_countdown = kRecordingLimitSeconds;
    bool m_blinking = false;
    bool m_ending = false;
    // The ending under way discards the recording.
    bool m_discarding = false;
    // The merge under way owns the segments; it keeps them itself should the screen go.
    bool m_merging = false;
    bool m_pressRunning = false;
    bool m_closed = false;
    // The application's last lifecycle change left it in front.
    bool m_inForeground = true;
    // Camera starts and stops under way; the ending waits until there are none.
    int m_cameraOperations = 0;
    int m_initFailures = 0;
    // What the failure message said after its code, for the page the screen closes to.
    QString m_savingFailure;
};

} // namespace vandrel::recorder
