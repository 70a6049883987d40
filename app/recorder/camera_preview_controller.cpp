/*
 * Runs the recording screen and publishes everything the view shows through m_notifier, whose
 * state() every step reads. Opening collects leftovers from earlier runs, reads the battery and
 * starts the first camera. Each pause stops the camera recording and stores that part as a held
 * segment in the temporary folder. A one-second ticker counts down the recording limit and checks
 * battery and storage. m_cameraOperations counts camera start and stop calls still running, and
 * cameraIdle signals when it reaches zero. Ending waits for the camera to go idle, stores or
 * merges the segments and emits finished exactly once. m_ending blocks new actions, and m_closed
 * marks that finished has been emitted.
 */
#include "app/recorder/camera_preview_controller.h"

#include "app/recorder/localized.h"
#include "app/recorder/path_utils.h"
#include "app/recorder/pausable_timer.h"
#include "app/recorder/recording_files.h"
#include "app/recorder/save2gallery.h"
#include "app/recorder/segment_merge.h"
#include "app/recorder/unsaved_recordings.h"
#include "app/services/utility/completion.h"
#include "platform/core/signal_wait.h"
#include "platform/engine/app/platform_exception.h"
#include "platform/plugins/camera/camera_exception.h"
#include "platform/plugins/camera/recording_file_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace vandrel::recorder {

using platform::CameraException;

namespace {

Q_LOGGING_CATEGORY(lcRecorder, "vandrel.recorder")

constexpr std::chrono::seconds kSecond { 1 };
// A camera start or stop that takes longer than this has failed; the ending stops waiting.
constexpr std::chrono::seconds kCameraIdleLimit { 60 };
// After this many failed initialisations in a row the screen stops reselecting the camera.
constexpr int kMaxInitRetries = 3;
// Battery percentages checked on each whole minute: below 10 without charging ends with the
// no-battery dialog, below 20 with the low-battery dialog.
constexpr int kNoBatteryLevel = 10;
constexpr int kLowBatteryLevel = 20;

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Pads to at least two digits, so 5 becomes "05"; larger values keep all their digits.
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

void copyToGallery(const QString& file)
{
    try {
        // Copies only when automatic saving to the gallery is on. A failed copy is logged and
        // never thrown, so the recording itself is never lost because of it.
        if (Save2Gallery::isAutoSave() && RecordingFiles::copyInto(file, PathUtils::getGalleryDirectory()).isEmpty()) {
            qCWarning(lcRecorder) << "cannot copy the recording to the gallery:" << file;
        }
    } catch (const std::exception& error) {
        qCWarning(lcRecorder) << "cannot copy the recording to the gallery:" << error.what();
    }
}

// The screen went while its merge ran: nobody shows the outcome, so the merged video, or the
// segments when there is none, go where the next opening names them.
void keepMergeWithoutScreen(const SegmentMerge::Outcome& merged, const QStringList& segments, qint64 stamp)
{
    QStringList files;
    // The merge counts only when it returned 0 and its output is a complete MP4. Only then are the
    // segments deleted; otherwise the segments are kept and the partial output is removed.
    if (merged.returnCode == 0 && RecordingFiles::isCompleteMp4(merged.outputPath)) {
        files.append(merged.outputPath);
        for (const auto& segment : segments) {
            QFile::remove(segment);
        }
        copyToGallery(merged.outputPath);
    } else {
        QFile::remove(merged.outputPath);
        files = segments;
    }
    QFile::remove(merged.listPath);
    const auto kept = UnsavedRecordings::keep(files, stamp);
    qCWarning(lcRecorder) << "the recorder closed while it saved; the recording is kept in" << kept.folder;
}

} // namespace

CameraPreviewController::CameraPreviewController(RecorderPlatform platform, QObject* parent)
    : QObject(parent)
    , m_platform(std::move(platform))
{
    // Registers for lifecycle changes so a background app pauses the recording; the destructor
    // unregisters.
    engine::AppLifecycle::instance().addObserver(this);
}

CameraPreviewController::~CameraPreviewController()
{
    engine::AppLifecycle::instance().removeObserver(this);
    // The screen may be half gone already: nothing that listened hears of what follows.
    disconnect(this, nullptr, nullptr, nullptr);
    m_notifier.disconnect();
    // Read before m_closed is set: only a screen that never emitted finished still owns recordings
    // that must be kept.
    const bool delivered = m_closed;
    // Setting m_closed here makes every later snack bar, reselection and init-success update a
    // no-op.
    m_closed = true;
    if (m_timer) {
        m_timer->cancel();
    }
    if (!delivered) {
        keepWhatIsRecorded();
    }
    // Released while everything else is still here: a camera start it ends resumes its waiting
    // flow at once, and that flow must find a whole (closed) screen.
    m_controller.reset();
}

void CameraPreviewController::launch(QCoro::Task<void> task)
{
    // Fire-and-forget: the caller does not wait, and an exception thrown by the flow is logged
    // rather than propagated.
    auto guarded = [](QCoro::Task<void> inner) -> QCoro::Task<void> {
        try {
            co_await std::move(inner);
        } catch (const std::exception& error) {
            qCWarning(lcRecorder) << "a recorder flow ended with an exception:" << error.what();
        }
    };
    guarded(std::move(task));
}

QCoro::Task<void> CameraPreviewController::delay(std::chrono::milliseconds duration)
{
    // The wait runs on the platform clock instead of a QTimer and resolves when its single shot
    // fires.
    services::Completion<bool> done;
    auto timer = m_platform.clock->singleShot(duration, [resolve = done.resolver()] { resolve(true); });
    co_await done;
}

void CameraPreviewController::appendLog(const QString& entry)
{
    // The list is copied, extended and set back whole, so the notifier sees the change.
    auto log = state().logList;
    log.append(entry);
    m_notifier.setLogList(log);
}

QString CameraPreviewController::writeLog2String() const
{
    return state().logList.join(QLatin1Char('\n'));
}

void CameraPreviewController::setBlinking(bool blinking)
{
    // The signal is emitted only when the value changes.
    if (m_blinking != blinking) {
        m_blinking = blinking;
        emit blinkingChanged(blinking);
    }
}

// ---- opening ----

QCoro::Task<void> CameraPreviewController::open()
{
    QPointer self(this);
    // Leftovers are collected before anything of this screen exists, so only earlier runs' files
    // are gathered. The camera starts last, and not at all if the screen began ending or was
    // destroyed during the battery read.
    collectLeftovers();
    remindOfUnsavedRecordings();
    co_await initBatteryState();
    if (!self || m_ending) {
        co_return;
    }
    co_await initializeCamera();
}

void CameraPreviewController::clearDirectory()
{
    try {
        QDir temp(PathUtils::getTempDirectory());
        for (const auto& entry : temp.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            // Folders kept for unsaved recordings are never deleted.
            if (UnsavedRecordings::inUse(entry)) {
                continue;
            }
            // Another running copy's segments and merge list stay with it, and so do their locks;
            // asking removes the lock of a holder that is gone.
            if (HeldSegments::isHeld(entry) || HeldSegments::isLockFile(entry)) {
                continue;
            }
            // A symbolic link is removed as a file, so the folder it points to is never emptied.
            if (entry.isDir() && !entry.isSymLink()) {
                QDir(entry.absoluteFilePath()).removeRecursively();
            } else {
                QFile::remove(entry.absoluteFilePath());
            }
        }
        // Made again on next use; a folder still holding a running merge's files stays.
        QDir().rmdir(temp.absolutePath());
    } catch (const std::exception& error) {
        qCWarning(lcRecorder) << "cannot empty the segment folder:" << error.what();
    }
}

void CameraPreviewController::collectLeftovers()
{
    QStringList files;
    try {
        // A camera that cannot report its leftovers leaves the list empty instead of stopping the
        // collection.
        files = m_platform.camera->collectLeftoverRecordings();
    } catch (const std::exception& error) {
        qCWarning(lcRecorder) << "cannot collect the camera's unfinished recordings:" << error.what();
    }
    bool readable = true;
    try {
        const QDir temp(PathUtils::getTempDirectory());
        const QDir result(PathUtils::getResultDirectory());
        for (const auto& entry : temp.entryInfoList(QDir::Files, QDir::Name)) {
            if (UnsavedRecordings::inUse(entry) || HeldSegments::isHeld(entry) || HeldSegments::isLockFile(entry)) {
                continue;
            }
            // Every file that is not a merge list counts as a leftover recording.
            if (entry.suffix() != QStringLiteral("txt")) {
                files.append(QDir::toNativeSeparators(entry.absoluteFilePath()));
                continue;
            }
            // A merge list left behind: its merge never reported back. Its output is the recording
            // when it plays, else a cut-off file; the segments are kept either way.
            const QString output = result.filePath(entry.completeBaseName() + QStringLiteral(".mp4"));
            if (QFileInfo::exists(output)) {
                if (platform::RecordingFileCheck::plays(output)) {
                    files.append(QDir::toNativeSeparators(output));
                } else {
                    QFile::remove(output);
                }
            }
        }
    } catch (const std::exception& error) {
        readable = false;
        qCWarning(lcRecorder) << "cannot look for unsaved recordings:" << error.what();
    }
    bool allKept = true;
    if (!files.isEmpty()) {
        // Everything found is kept under one timestamp taken from the platform clock.
        allKept = UnsavedRecordings::keep(files, m_platform.clock->now().toMSecsSinceEpoch()).all;
    }
    // A segment that could not be moved must not go with the folder.
    if (readable && allKept) {
        clearDirectory();
    }
}

void CameraPreviewController::keepWhatIsRecorded()
{
    // m_discarding is set only by a confirmed cancel.
    if (m_discarding) {
        // A confirmed cancel: what it had not deleted yet goes the same way; releasing the camera
        // drops a recording still running.
        for (const auto& segment : state().videoList) {
            QFile::remove(segment);
        }
        return;
    }
    QStringList files;
    // While a merge runs, the merge owns the segments and keeps them itself, so they are not added
    // here.
    if (!m_merging) {
        files = state().videoList;
    }
    if (m_controller) {
        // Disconnected first, so the synchronous stop below reports nothing back to this
        // half-destroyed screen.
        m_controller->disconnect(this);
        const QString running = m_controller->stopVideoRecordingNow();
        if (!running.isEmpty()) {
            copyToGallery(running);
            files.append(running);
        }
    }
    // Saved, but never handed over.
    if (!state().videoPath.isEmpty()) {
        files.append(state().videoPath);
    }
    if (files.isEmpty()) {
        return;
    }
    const auto kept = UnsavedRecordings::keep(files, m_platform.clock->now().toMSecsSinceEpoch());
    qCWarning(lcRecorder) << "the recorder closed before it saved; the recording is kept in" << kept.folder;
}

QCoro::Task<void> CameraPreviewController::initBatteryState()
{
    QPointer self(this);
    // Without a battery source there is no subscription and no level check, so the level stays at
    // its initial value.
    if (!m_platform.battery) {
        co_return;
    }
    try {
        const auto batteryState = co_await m_platform.battery->batteryState();
        if (!self) {
            co_return;
        }
        updateBatteryState(batteryState);
    } catch (const std::exception& error) {
        if (!self) {
            co_return;
        }
        qCWarning(lcRecorder) << "battery state unknown:" << error.what();
    }
    // The change subscription is made even when the first read failed.
    m_batterySubscription
        = m_platform.battery->onBatteryStateChanged([this](platform::BatteryState next) { updateBatteryState(next); });
    launch(checkBatteryIsEnough());
}

void CameraPreviewController::updateBatteryState(platform::BatteryState batteryState)
{
    if (state().batteryState != batteryState) {
        m_notifier.setBatteryState(batteryState);
    }
}

QCoro::Task<void> CameraPreviewController::checkBatteryIsEnough()
{
    QPointer self(this);
    try {
        const int level = co_await m_platform.battery->batteryLevel();
        if (self) {
            m_notifier.setBatteryLevel(level);
        }
    } catch (const engine::PlatformException&) {
        // A battery that cannot be read must not stop a recording: it counts as full.
        if (self) {
            // Only a platform failure counts as full; any other exception leaves the last known
            // level unchanged.
            m_notifier.setBatteryLevel(100);
        }
    } catch (const std::exception&) {
    }
}

QCoro::Task<void> CameraPreviewController::initializeCamera()
{
    QPointer self(this);
    co_await getAvailableCameras();
    // With no camera the buttons keep their initial state and nothing is selected.
    if (!self || m_cameras.isEmpty()) {
        co_return;
    }
    // The buttons stay disabled while the camera starts. They are enabled again after the attempt
    // ends, whether or not the camera initialised.
    m_notifier.setFlashBtnEnable(false);
    m_notifier.setSwitchCameraBtnEnable(false);
    m_notifier.setIsRecordBtnEnable(false);
    co_await selectCameraByIndex();
    if (!self) {
        co_return;
    }
    m_notifier.setFlashBtnEnable(true);
    m_notifier.setSwitchCameraBtnEnable(true);
    m_notifier.setIsRecordBtnEnable(true);
}

QCoro::Task<void> CameraPreviewController::getAvailableCameras()
{
    QPointer self(this);
    try {
        const auto reported = co_await m_platform.camera->availableCameras();
        if (!self) {
            co_return;
        }
        for (const auto& camera : reported) {
            // A camera named "Rear" whose lens direction is already listed goes to the front. For
            // reported [back, front, "Rear wide" (back)] the list becomes ["Rear wide", back,
            // front].
            const bool sameDirectionListed = std::any_of(m_cameras.begin(), m_cameras.end(),
                [&](const auto& listed) { return listed.lensDirection == camera.lensDirection; });
            if (camera.name.contains(QStringLiteral("Rear")) && sameDirectionListed) {
                m_cameras.prepend(camera);
            } else {
                m_cameras.append(camera);
            }
        }
    } catch (const CameraException& error) {
        if (!self) {
            co_return;
        }
        // A failed query shows code 601 with the camera's code and description, or "null" when it
        // has no description.
        emit snackBar(QStringLiteral("code: 601, ") + error.code() + QStringLiteral(", ")
            + error.description().value_or(QStringLiteral("null")));
    }
    // The switch and flash buttons are shown only when there is more than one camera.
    if (m_cameras.size() > 1) {
        m_notifier.setShowSwitchCameraBtn();
        m_notifier.setShowFlashBtn(true);
    }
}

QCoro::Task<void> CameraPreviewController::selectCameraByIndex()
{
    if (!m_cameras.isEmpty()) {
        // Selects the first camera in the list whatever the current index is.
        co_await onNewCameraSelected(m_cameras.first());
    }
}

QCoro::Task<void> CameraPreviewController::onNewCameraSelected(platform::CameraDescription camera)
{
    QPointer self(this);
    m_notifier.setSwitchCameraBtnEnable(false);
    co_await setCameraControl(camera);
    if (!self) {
        co_return;
    }
    // Flash is offered only for a back-facing lens.
    m_notifier.setShowFlashBtn(camera.lensDirection == platform::CameraLensDirection::back);
    m_notifier.setSwitchCameraBtnEnable(true);
}

QCoro::Task<void> CameraPreviewController::setCameraControl(platform::CameraDescription camera)
{
    QPointer self(this);
    m_notifier.setCameraInitSuccess(false);
    if (m_controller) {
        // The old controller is moved out, and the view told, before it is disposed, so nothing
        // keeps using it during the wait.
        auto old = std::move(m_controller);
        emit cameraControllerChanged();
        old->disconnect(this);
        co_await old->dispose();
        if (!self) {
            co_return;
        }
    }
    // Ending may have begun during the dispose; then no new camera is started.
    if (m_ending) {
        co_return;
    }
    m_controller = m_platform.camera->createController(camera, platform::ResolutionPreset::veryHigh, true);
    auto* controller = m_controller.get();
    // Every change on the controller is passed on as a state change, so the view redraws.
    connect(controller, &platform::CameraController::valueChanged, this,
        [this] { emit m_notifier.stateChanged(m_notifier.state()); });
    emit cameraControllerChanged();
    try {
        co_await controller->initialize();
        if (!self) {
            co_return;
        }
        // A successful start resets the count of failed starts in a row.
        m_initFailures = 0;
    } catch (const CameraException& error) {
        if (!self) {
            co_return;
        }
        handleCameraInitException(error);
    }
    // Set once the attempt ends, whether it succeeded or not. Other exception types leave the
    // start and are logged by launch.
    if (!m_closed) {
        m_notifier.setCameraInitSuccess(true);
    }
}

// ---- errors ----

void CameraPreviewController::handleCameraInitException(const CameraException& error)
{
    // Only these six permission codes raise the failure count and show a message; any other camera
    // code is passed over silently.
    static const QList<std::tuple<QString, int, QString>> known {
        { QStringLiteral("CameraAccessDenied"), 603, QStringLiteral("You have denied camera access") },
        { QStringLiteral("CameraAccessDeniedWithoutPrompt"), 604,
            QStringLiteral("please go to Settings app to enable camera access") },
        { QStringLiteral("CameraAccessRestricted"), 605, QStringLiteral("camera access is restricted") },
        { QStringLiteral("AudioAccessDenied"), 606, QStringLiteral("you have denied audio access") },
        { QStringLiteral("AudioAccessDeniedWithoutPrompt"), 607,
            QStringLiteral("please go to Settings app to enable audio access") },
        { QStringLiteral("AudioAccessRestricted"), 608, QStringLiteral("audio access is restricted") },
    };
    for (const auto& [code, number, message] : known) {
        if (code == error.code()) {
            // Counted per failed start. Reselection stops once the count exceeds kMaxInitRetries:
            // the first start plus three reselections are tried, and the fourth failure in a row
            // stops.
            ++m_initFailures;
            showCameraException(number, message, error);
            return;
        }
    }
}

void CameraPreviewController::showCameraException(int code, const QString& message, const CameraException& error)
{
    if (m_closed) {
        return;
    }
    emit snackBar(QStringLiteral("code: %1, ").arg(code) + message + QStringLiteral(", ") + error.code()
        + QStringLiteral(", ") + error.description().value_or(QStringLiteral("null")));
    // Recording failures come here too and reselect the first camera without raising the failure
    // count.
    reselectFirstCamera();
}

void CameraPreviewController::showException(int code, const QString& message, const QString& exception)
{
    if (m_closed) {
        return;
    }
    emit snackBar(QStringLiteral("code: %1, ").arg(code) + message + QStringLiteral(", ") + exception);
    reselectFirstCamera();
}

void CameraPreviewController::reselectFirstCamera()
{
    // A camera that keeps refusing is left alone after a few tries; nothing is reselected while the
    // screen ends, since that would start a camera the ending has just released.
    if (m_ending || m_closed || m_initFailures > kMaxInitRetries) {
        return;
    }
    launch(selectCameraByIndex());
}

// ---- recording ----

void CameraPreviewController::pressRecord()
{
    if (m_ending || !state().isRecordBtnEnabled) {
        return;
    }
    // The control stays enabled while the free space is read; a second press meanwhile is the same press.
    if (m_pressRunning) {
        return;
    }
    // The status is read now, so the action taken matches what the user saw when pressing.
    const auto status = state().recordStatus;
    launch([](QPointer<CameraPreviewController> self, RecordStatus status) -> QCoro::Task<void> {
        self->m_pressRunning = true;
        switch (status) {
        case RecordStatus::stop:
            co_await self->startRecordProcess();
            break;
        case RecordStatus::recording:
            co_await self->pauseRecordProcess();
            break;
        case RecordStatus::pause:
            co_await self->resumeVideoRecording();
            break;
        }
        if (self) {
            self->m_pressRunning = false;
        }
    }(QPointer(this), status));
}

QCoro::Task<bool> CameraPreviewController::lowOnSpace()
{
    const qint64 free = co_await m_platform.freeBytes();
    // The free-byte reader may throw; that exception ends the calling flow.
    co_return free <= kLowDiskSpace;
}

QCoro::Task<void> CameraPreviewController::startRecordProcess()
{
    QPointer self(this);
    const bool low = co_await lowOnSpace();
    if (!self || m_ending) {
        co_return;
    }
    if (low) {
        co_await showDialogAndEnd(RecorderDialog::lowStorage);
        co_return;
    }
    setBlinking(true);
    if (m_controller && !m_controller->isRecordingVideo()) {
        m_notifier.setIsRecordBtnEnable(false);
        m_notifier.setSwitchCameraBtnEnable(false);
        const bool started = co_await startVideoRecording();
        if (!self) {
            co_return;
        }
        if (started) {
            // A fresh countdown timer starts only for a screen that has not recorded yet.
            if (state().recordStatus == RecordStatus::stop) {
                startRecordingTimer();
            }
            m_notifier.setRecordingStatus(RecordStatus::recording);
            // The window may have gone to the background while the camera was starting.
            co_await pauseIfInBackground();
        } else {
            setBlinking(false);
            m_notifier.setIsRecordBtnEnable(true);
            m_notifier.setSwitchCameraBtnEnable(true);
        }
    } else {
        // Without a usable controller, or with one already recording, only the switch button is
        // re-enabled.
        m_notifier.setSwitchCameraBtnEnable(true);
    }
}

QCoro::Task<bool> CameraPreviewController::startVideoRecording()
{
    QPointer self(this);
    if (!m_controller || !m_controller->isInitialized()) {
        emit snackBar(QStringLiteral("Error: select a camera first."));
        co_return false;
    }
    // Counts this start as a running camera operation; waitForCameraIdle waits until the count is
    // back to zero.
    ++m_cameraOperations;
    bool started = false;
    try {
        co_await m_controller->startVideoRecording();
        if (self) {
            appendLog(QStringLiteral("starRecord"));
            started = true;
        }
    } catch (const CameraException& error) {
        if (self) {
            showCameraException(615, QStringLiteral("start video record failed"), error);
        }
    } catch (const std::exception& error) {
        if (self) {
            showException(615, QStringLiteral("start video record failed"), QString::fromUtf8(error.what()));
        }
    }
    // The count is lowered only while the screen exists. Reaching zero wakes any waiting ending or
    // resume check.
    if (self && --m_cameraOperations == 0) {
        emit cameraIdle();
    }
    co_return started;
}

void CameraPreviewController::startRecordingTimer()
{
    // The countdown restarts from the full limit, in one-second steps on the platform clock.
    m_countdown = kRecordingLimitSeconds;
    m_timer = std::make_unique<PausableTimer>(
        kSecond, [this] { onTick(); }, m_platform.clock);
    m_timer->start();
    m_notifier.setIsShowTimeIndicator(true);
}

void CameraPreviewController::cancelRecordingTimer()
{
    if (m_timer) {
        m_timer->cancel();
    }
    m_notifier.setIsShowTimeIndicator(false);
    m_notifier.setRecordingTimeString(QStringLiteral("00:00"));
}

QCoro::Task<void> CameraPreviewController::pauseRecordProcess()
{
    QPointer self(this);
    if (!m_controller || !m_controller->isInitialized() || !m_controller->isRecordingVideo()) {
        co_return;
    }
    setBlinking(false);
    m_notifier.setIsRecordBtnEnable(false);
    // The countdown stops before the segment is stored, so the time spent storing is not counted.
    if (m_timer) {
        m_timer->pause();
    }
    // Stops the camera recording and stores what it recorded as a segment; the waiting dialog
    // stays up for at least a second.
    co_await getVideoPath(true);
    if (!self || m_ending) {
        co_return;
    }
    m_notifier.setSwitchCameraBtnEnable(true);
    m_notifier.setRecordingStatus(RecordStatus::pause);
    m_notifier.setIsRecordBtnEnable(true);
}

QCoro::Task<void> CameraPreviewController::resumeVideoRecording()
{
    QPointer self(this);
    // Resuming checks free space as starting does; low space ends the screen through the dialog.
    const bool low = co_await lowOnSpace();
    if (!self || m_ending) {
        co_return;
    }
    if (low) {
        co_await showDialogAndEnd(RecorderDialog::lowStorage);
        co_return;
    }
    // Resumes only an initialised camera that is not already recording.
    if (!m_controller || !m_controller->isInitialized() || m_controller->isRecordingVideo()) {
        co_return;
    }
    setBlinking(true);
    m_notifier.setIsRecordBtnEnable(false);
    m_notifier.setSwitchCameraBtnEnable(false);
    ++m_cameraOperations;
    bool resumed = false;
    try {
        co_await m_controller->startVideoRecording();
        if (self) {
            m_notifier.setRecordingStatus(RecordStatus::recording);
            if (m_timer) {
                // The paused countdown continues where it stopped.
                m_timer->start();
            }
            appendLog(QStringLiteral("resume"));
            resumed = true;
        }
    } catch (const CameraException& error) {
        if (self) {
            setBlinking(false);
            showCameraException(618, QStringLiteral("resume video record failed"), error);
            m_notifier.setIsRecordBtnEnable(true);
        }
    } catch (const std::exception& error) {
        if (self) {
            setBlinking(false);
            showException(618, QStringLiteral("resume video record failed"), QString::fromUtf8(error.what()));
            m_notifier.setIsRecordBtnEnable(true);
        }
    }
    if (!self) {
        co_return;
    }
    // This flow, not only the start, must leave the count, or the ending would wait its full
    // limit.
    if (--m_cameraOperations == 0) {
        emit cameraIdle();
    }
    if (self && resumed) {
        co_await pauseIfInBackground();
    }
}

QCoro::Task<void> CameraPreviewController::pauseIfInBackground()
{
    // The window lost focus while the camera was starting: the pause it asked for found nothing
    // recording then, so it happens now, and the recording is stored as a segment as any pause.
    if (!m_inForeground && !m_ending) {
        co_await pauseRecordProcess();
    }
}

QCoro::Task<QString> CameraPreviewController::getVideoPath(bool pause)
{
    QPointer self(this);
    if (pause) {
        // The waiting dialog is shown only for a pause; the final stop during the ending does not
        // show it.
        m_notifier.setShowWaitingDialog(true);
    }
    QString stored;
    bool failed = false;
    ++m_cameraOperations;
    try {
        if (m_controller && m_controller->isRecordingVideo()) {
            QString path;
            try {
                path = co_await m_controller->stopVideoRecording();
            } catch (const CameraException& error) {
                if (!self) {
                    co_return QString();
                }
                // A failed stop is reported, and the flow goes on with an empty path, so nothing
                // is stored.
                showCameraException(pause ? 617 : 616,
                    pause ? QStringLiteral("pause video record failed") : QStringLiteral("stop video record failed"),
                    error);
            }
            if (!self) {
                co_return QString();
            }
            const bool exists = !path.isEmpty() && QFileInfo::exists(path);
            appendLog((pause ? QStringLiteral("pause") : QStringLiteral("stop")) + QStringLiteral("-pathExist:")
                + boolText(exists) + QStringLiteral("-path:") + path);
            if (exists) {
                // The segment is moved into the temporary folder and held; an empty result means
                // the move failed.
                stored = m_held.moveIn(path, PathUtils::getTempDirectory());
                if (stored.isEmpty()) {
                    throw std::runtime_error("cannot move the segment " + path.toStdString());
                }
            }
        }
        if (!stored.isEmpty()) {
            // A gallery copy that fails must not cost the segment itself.
            copyToGallery(stored);
            auto segments = state().videoList;
            segments.append(stored);
            m_notifier.setVideoList(segments);
        }
    } catch (const std::exception& error) {
        if (!self) {
            co_return QString();
        }
        showException(pause ? 617 : 616,
            pause ? QStringLiteral("pause video record failed") : QStringLiteral("stop video record failed"),
            QString::fromUtf8(error.what()));
        // Any failure, including a move that did not happen, re-enables recording and gives an
        // empty path.
        m_notifier.setIsRecordBtnEnable(true);
        stored.clear();
        failed = true;
    }
    if (--m_cameraOperations == 0) {
        emit cameraIdle();
    }
    if (pause) {
        // Keeps the waiting dialog up for one second after the stop.
        co_await delay(kSecond);
        if (!self) {
            co_return QString();
        }
        m_notifier.setShowWaitingDialog(false);
    }
    co_return failed ? QString() : stored;
}

QCoro::Task<void> CameraPreviewController::waitForCameraIdle()
{
    QPointer self(this);
    while (self && m_cameraOperations > 0) {
        // Each wait lasts at most 60 seconds. A timeout gives up waiting, so an ending is never
        // stuck on a camera that does not answer.
        if (!co_await platform::signalOrTimeout(this, &CameraPreviewController::cameraIdle, kCameraIdleLimit)) {
            co_return;
        }
    }
}

// ---- the ticker and its checks ----

void CameraPreviewController::onTick()
{
    if (!m_timer || m_ending) {
        return;
    }
    // Seconds recorded so far: 75 shows "01:15".
    const int tick = m_timer->tick();
    m_notifier.setRecordingTimeString(twoDigits(tick / 60) + QLatin1Char(':') + twoDigits(tick % 60));
    // Pausing and finishing become possible only after 3 seconds.
    m_notifier.setIsRecordBtnEnable(tick >= 3);
    m_notifier.setIsShowDoneBtn(tick >= 3);
    launch(checkBatteryStorage(tick));
    --m_countdown;
    // The limit reached ends the screen and saves what was recorded.
    if (m_countdown <= 0) {
        launch(endRecordExitPage());
        m_notifier.setIsShowTimeLeftString(false);
        return;
    }
    // The timer is re-armed for the next second.
    m_timer->reset();
    m_timer->start();
    QString note;
    if (m_countdown <= 60) {
        // The message's %d becomes "1" in the last minute and "2" in the minute before that.
        note = Localized::string(QStringLiteral("recorder__time_left_msg")).replace(QStringLiteral("%d"), "1");
    } else if (m_countdown <= 120) {
        note = Localized::string(QStringLiteral("recorder__time_left_msg")).replace(QStringLiteral("%d"), "2");
    }
    m_notifier.setRecordingTimeLeftString(note);
    // At exactly 120 seconds left the two-minute message is set but not shown; it appears from 119
    // on.
    m_notifier.setIsShowTimeLeftString(m_countdown < 120);
}

QCoro::Task<void> CameraPreviewController::checkBatteryStorage(int tick)
{
    QPointer self(this);
    // Checks run only on whole minutes of recording.
    if (tick % 60 != 0) {
        co_return;
    }
    const int minute = tick / 60;
    const bool low = co_await lowOnSpace();
    if (!self || m_ending) {
        co_return;
    }
    // Storage is checked first, and low space wins over any battery state. The recording is paused
    // first, so its segment is stored before the dialog ends the screen.
    if (low) {
        co_await pauseRecordProcess();
        if (self && !m_ending) {
            co_await showDialogAndEnd(RecorderDialog::lowStorage);
        }
        co_return;
    }
    const int level = state().batteryLevel;
    const bool charging = state().batteryState == platform::BatteryState::charging;
    // A charging device is never stopped for its battery level.
    if (level < kNoBatteryLevel && !charging) {
        co_await pauseRecordProcess();
        if (self && !m_ending) {
            co_await showDialogAndEnd(RecorderDialog::noBattery);
        }
    } else if (level < kLowBatteryLevel && !charging) {
        co_await pauseRecordProcess();
        if (self && !m_ending) {
            co_await showDialogAndEnd(RecorderDialog::lowBattery);
        }
    } else if (minute >= 2
        && (level < 40 || (level < 60 && minute % 2 == 0) || (level < 80 && minute % 3 == 0) || minute % 5 == 0)) {
        launch(checkBatteryIsEnough());
    }
}

QCoro::Task<void> CameraPreviewController::showDialogAndEnd(RecorderDialog dialog)
{
    QPointer self(this);
    // Without a dialog handler nothing is shown and the recording goes on.
    if (m_ending || m_closed || !m_dialogs) {
        co_return;
    }
    const bool save = co_await m_dialogs(dialog);
    if (!self) {
        co_return;
    }
    // The dialog's answer chooses between saving and discarding: a refusal to save ends as a
    // cancel.
    co_await endRecordExitPage(!save);
}

// ---- lifecycle ----

void CameraPreviewController::didChangeAppLifecycleState(engine::AppLifecycleState lifecycle)
{
    // Kept whatever the camera is doing: a start still under way pauses once it completes.
    if (lifecycle == engine::AppLifecycleState::resumed) {
        m_inForeground = true;
    } else if (lifecycle != engine::AppLifecycleState::detached) {
        m_inForeground = false;
    }
    if (!m_controller || !m_controller->isInitialized() || m_ending) {
        return;
    }
    switch (lifecycle) {
    case engine::AppLifecycleState::inactive:
    case engine::AppLifecycleState::hidden:
    case engine::AppLifecycleState::paused:
        // Every state that takes the window away pauses the recording and stores a segment.
        launch(pauseRecordProcess());
        break;
    case engine::AppLifecycleState::resumed:
        launch(checkIsContinueRecord());
        break;
    case engine::AppLifecycleState::detached:
        break;
    }
}

QCoro::Task<void> CameraPreviewController::checkIsContinueRecord()
{
    QPointer self(this);
    // A pause that the lifecycle started may still be storing its segment.
    co_await waitForCameraIdle();
    if (!self || m_ending) {
        co_return;
    }
    // Read after the wait, so a segment stored by that pause counts.
    const bool haveSegments = !state().videoList.isEmpty();
    const bool recordingRuns = m_controller && m_controller->isRecordingVideo();
    appendLog(QStringLiteral("continue-record:isListNotEmpty-") + boolText(haveSegments));
    // Starting over is for a screen with nothing recorded; a recording that runs (its start
    // completed while the window was away and back) keeps its status, timer and limits.
    if (!haveSegments && !recordingRuns) {
        // With nothing recorded the screen starts over: leftover temporary files are cleared and
        // the controls reset.
        clearDirectory();
        cancelRecordingTimer();
        m_notifier.setRecordingStatus(RecordStatus::stop);
        m_notifier.setIsShowDoneBtn(false);
        m_notifier.setIsRecordBtnEnable(true);
        m_notifier.setSwitchCameraBtnEnable(true);
    }
    // A recording still running (no pause reached it) keeps its camera.
    if (!m_cameras.isEmpty() && !(m_controller && m_controller->isRecordingVideo())) {
        // The saved index is clamped to the list: index 1 with a single camera gives 0.
        const int index = std::clamp(state().currentCameraIndex, 0, int(m_cameras.size()) - 1);
        co_await onNewCameraSelected(m_cameras.at(index));
    }
}

// ---- flash and camera switch ----

void CameraPreviewController::pressFlash()
{
    if (!m_ending && state().isFlashBtnEnable) {
        launch(setFlashModeOn(!state().isFlashOn));
    }
}

QCoro::Task<void> CameraPreviewController::setFlashModeOn(bool on)
{
    QPointer self(this);
    if (!m_controller || !m_controller->isInitialized()) {
        // Without an initialised camera the press shows code 610 instead of changing the flash.
        showException(610, QStringLiteral("select a camera first"), QStringLiteral("Exception"));
        co_return;
    }
    m_notifier.setFlashBtnEnable(false);
    try {
        // "On" means the continuous torch, not a flash per photo.
        co_await m_controller->setFlashMode(on ? platform::FlashMode::torch : platform::FlashMode::off);
        if (!self) {
            co_return;
        }
        m_notifier.setFlashOn(on);
        m_notifier.setFlashBtnEnable(true);
    } catch (const CameraException& error) {
        if (self) {
            resetFlashBtnState(true);
            showCameraException(611, QStringLiteral("set flash mode failed"), error);
        }
    } catch (const std::exception& error) {
        if (self) {
            resetFlashBtnState(true);
            showException(611, QStringLiteral("set flash mode failed"), QString::fromUtf8(error.what()));
        }
    }
}

void CameraPreviewController::resetFlashBtnState(bool isEnableFlashBtn)
{
    m_notifier.setFlashOn(false);
    m_notifier.setFlashBtnEnable(isEnableFlashBtn);
}

void CameraPreviewController::pressSwitchCamera()
{
    if (!m_ending && state().isSwitchCameraBtnEnabled && state().recordStatus != RecordStatus::recording) {
        launch(switchCamera());
    }
}

QCoro::Task<void> CameraPreviewController::switchCamera()
{
    QPointer self(this);
    // Toggles between the first two cameras only: index 1 gives 0, any other index gives 1. With a
    // single camera index 1 is out of range and nothing changes.
    const int index = state().currentCameraIndex == 1 ? 0 : 1;
    if (index >= m_cameras.size()) {
        co_return;
    }
    m_notifier.setCurrentCameraIndex(index);
    const auto camera = m_cameras.at(index);
    appendLog(QStringLiteral("switchCam-cam:") + platform::toString(camera.lensDirection));
    // Flash is turned off and disabled for the switch and offered again afterwards.
    resetFlashBtnState(false);
    m_notifier.setIsRecordBtnEnable(false);
    m_notifier.setSwitchCameraBtnEnable(false);
    m_notifier.setIsDoneBtnEnable(false);
    co_await onNewCameraSelected(camera);
    if (!self) {
        co_return;
    }
    m_notifier.setIsRecordBtnEnable(true);
    m_notifier.setIsDoneBtnEnable(true);
    resetFlashBtnState(true);
}

// ---- ending ----

void CameraPreviewController::pressDone()
{
    // Done is refused while recording runs; a pause must come first.
    if (state().isDoneBtnEnabled && state().recordStatus != RecordStatus::recording) {
        launch(endRecordExitPage());
    }
}

void CameraPreviewController::pressClose()
{
    if (!m_ending) {
        // Closing only asks for confirmation; answerCancelConfirm does the ending.
        m_notifier.setIsShowCancelConfirm(true);
    }
}

void CameraPreviewController::answerCancelConfirm(bool discard)
{
    m_notifier.setIsShowCancelConfirm(false);
    if (discard) {
        launch(endRecordExitPage(true));
    }
}

QCoro::Task<void> CameraPreviewController::endRecordExitPage(bool isCancel)
{
    // The first ending wins; any later one (a second press, the limit, a dialog) does nothing.
    if (m_ending) {
        co_return;
    }
    // Set before the first suspension, so every trigger arriving meanwhile returns at once.
    m_ending = true;
    // Tells the destructor that the segments are to be deleted, not kept.
    m_discarding = isCancel;
    QPointer self(this);
    co_await endRecordVideo(isCancel);
    if (!self) {
        co_return;
    }
    co_await exit();
}

QCoro::Task<void> CameraPreviewController::endRecordVideo(bool isCancel)
{
    QPointer self(this);
    setBlinking(false);
    if (!isCancel) {
        // The saving indicator is shown only when the recording is to be kept.
        m_notifier.setIsSavingVideo();
    }
    cancelRecordingTimer();
    m_notifier.setRecordingStatus(RecordStatus::stop);
    m_notifier.setIsShowDoneBtn(false);
    // A pause, start or resume still running must finish before the final stop.
    co_await waitForCameraIdle();
    if (!self) {
        co_return;
    }
    // Stores a recording still running as the last segment.
    co_await getVideoPath(false);
    if (!self) {
        co_return;
    }
    const QStringList segments = state().videoList;
    m_notifier.setIsRecordBtnEnable(true);
    m_notifier.setSwitchCameraBtnEnable(true);
    if (isCancel) {
        for (const auto& segment : segments) {
            QFile::remove(segment);
            // Releases each deleted segment so nothing still holds it.
            m_held.release(segment);
        }
        m_notifier.setVideoPath(QString());
        m_notifier.setVideoList({});
        co_return;
    }
    // A single segment is moved to the result folder as is; no merge is needed.
    if (segments.size() == 1) {
        try {
            const auto moved = RecordingFiles::moveInto(segments.first(), PathUtils::getResultDirectory());
            if (moved.isEmpty()) {
                throw std::runtime_error("cannot move the recording");
            }
            m_held.release(segments.first());
            m_notifier.setVideoPath(moved);
            m_notifier.setVideoList({});
        } catch (const std::exception& error) {
            m_notifier.setIsException();
            appendLog(QStringLiteral("fail-error:") + QString::fromUtf8(error.what()));
            // Failing to move the single segment leaves it where it is; the message names no
            // folder.
            showSavingFailed(QString());
        }
    } else if (segments.size() > 1) {
        co_await mergeVideoProcess(segments);
    }
}

QString CameraPreviewController::keepSegments(const QStringList& segments, qint64 stamp)
{
    // A merge that did not succeed must not cost the recording: the log and the failure message
    // name where the segments are.
    const auto kept = UnsavedRecordings::keep(segments, stamp);
    // Each kept path is logged so the event log says where the parts went.
    for (const auto& path : kept.paths) {
        appendLog(QStringLiteral("keep-segment-path:") + path);
    }
    return kept.folder;
}

void CameraPreviewController::remindOfUnsavedRecordings()
{
    QStringList folders;
    try {
        folders = UnsavedRecordings::folders();
    } catch (const std::exception& error) {
        qCWarning(lcRecorder) << "cannot look for unsaved recordings:" << error.what();
    }
    if (!folders.isEmpty()) {
        // Stays until the user dismisses it, naming every folder that still holds unsaved parts.
        emit snackBar(
            Localized::string(QStringLiteral("recorder__unsaved_parts_kept_in")) + folders.join(QStringLiteral(", ")),
            SnackBarDuration::untilDismissed);
    }
}

QCoro::Task<void> CameraPreviewController::mergeVideoProcess(QStringList segments)
{
    QPointer self(this);
    const qint64 stamp = m_platform.clock->now().toMSecsSinceEpoch();
    // Marks the merge as running, so clearing and collecting leave its files alone.
    const UnsavedRecordings::MergeInFlight inFlight(segments, stamp);
    // The merge holds the segments until it has dealt with them, with or without its screen.
    const HeldSegments held = m_held.take(segments);
    // Tells the destructor not to keep segments the merge already owns.
    m_merging = true;
    const auto merged = co_await SegmentMerge::run(segments, stamp, [this](const QString& entry) { appendLog(entry); });
    if (!self) {
        // The screen is gone: the outcome is handled without it, and nothing of the screen is
        // touched.
        keepMergeWithoutScreen(merged, segments, stamp);
        co_return;
    }
    m_merging = false;
    const int returnCode = merged.returnCode;
    const QString& output = merged.outputPath;
    const QString& listPath = merged.listPath;
    const auto& logs = merged.logs;

    if (returnCode == 0) {
        m_notifier.setVideoPath(output);
        // The list and the segments are no longer needed once the merged file exists.
        QFile::remove(listPath);
        for (const auto& segment : segments) {
            QFile::remove(segment);
        }
        m_notifier.setVideoList({});
        copyToGallery(output);
        co_return;
    }
    m_notifier.setVideoPath(QString());
    // A failed merge's output is removed; the segments are kept instead.
    QFile::remove(output);
    // Nothing in the recorder cancels a merge: an FFmpeg that ended as cancelled (stopped by a
    // signal, or by the run's time limit) failed to save the video like any other, and the user
    // must hear of it and of where the parts are.
    m_notifier.setIsException();
    auto log = state().logList;
    // A trailing merge command line is dropped from the log, so the failure entry follows
    // directly.
    if (!log.isEmpty() && log.last().startsWith(QStringLiteral("merge-command:"))) {
        log.removeLast();
        m_notifier.setLogList(log);
    }
    const QString kept = keepSegments(segments, stamp);
    m_notifier.setVideoList({});
    appendLog(QStringLiteral("fail-error:") + logs.value_or(QString()));
    showSavingFailed(kept);
}

void CameraPreviewController::showSavingFailed(const QString& keptIn)
{
    // Kept for the event-log result at exit, and also shown as a snack bar with the saving-failed
    // code.
    m_savingFailure = QStringLiteral("Saving video failed")
        + (keptIn.isEmpty() ? QString() : QStringLiteral(", the recorded parts are kept in ") + keptIn);
    emit snackBar(QStringLiteral("code: %1, ").arg(RecorderResult::kSavingFailedCode) + m_savingFailure);
}

QCoro::Task<void> CameraPreviewController::exit()
{
    QPointer self(this);
    // The notifier is disposed first, so the view stops listening before the camera goes.
    m_notifier.setDispose();
    m_batterySubscription.cancel();
    if (m_controller) {
        auto controller = std::move(m_controller);
        emit cameraControllerChanged();
        controller->disconnect(this);
        co_await controller->dispose();
        if (!self) {
            co_return;
        }
    }
    const QString path = state().videoPath;
    const bool failed = state().exception;
    // The path is cleared from the state before the screen counts as closed, so it is handed over
    // only here.
    m_notifier.setVideoPath(QString());
    // Closed before finished is emitted, so a handler that destroys the screen leaves the
    // destructor nothing to keep.
    m_closed = true;
    // A stored file wins; a saving failure gives the event log; otherwise the result carries no
    // value.
    if (!path.isEmpty()) {
        emit finished(RecorderResult::file(path));
    } else if (failed) {
        emit finished(RecorderResult::eventLog(writeLog2String(), m_savingFailure));
    } else {
        emit finished(std::nullopt);
    }
}

} // namespace vandrel::recorder
