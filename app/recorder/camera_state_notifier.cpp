/*
 * Keeps one CameraState and changes it one field at a time. Each setter copies the current record,
 * changes that single field in the copy, stores the copy in place of the old record and emits
 * stateChanged with it. Setters called one after another each build on the record the previous
 * call left.
 */
#include "app/recorder/camera_state_notifier.h"

namespace vandrel::recorder {

CameraStateNotifier::CameraStateNotifier(QObject* parent)
    : QObject(parent)
{
}

// T is deduced from both the member pointer and the value, so the value must have exactly the
// field's type; passing an int for a bool field fails to compile.
template <typename T> void CameraStateNotifier::set(T CameraState::*field, T value)
{
    CameraState next = m_state;
    next.*field = std::move(value);
    m_state = std::move(next);
    // The signal fires on every call, even when the new value equals the old one, so each setter
    // call leads to a render.
    emit stateChanged(m_state);
}

// clang-format off
void CameraStateNotifier::setCameraInitSuccess(bool value) { set(&CameraState::isCameraInit, value); }
// This setter, setIsException, setIsSavingVideo and setDispose only ever set their flag to true.
// Nothing in this class sets those flags back to false.
void CameraStateNotifier::setShowSwitchCameraBtn() { set(&CameraState::isShowSwitchCameraBtn, true); }
void CameraStateNotifier::setShowFlashBtn(bool value) { set(&CameraState::isShowFlashBtn, value); }
void CameraStateNotifier::setIsShowDoneBtn(bool value) { set(&CameraState::isShowDoneBtn, value); }
void CameraStateNotifier::setFlashOn(bool value) { set(&CameraState::isFlashOn, value); }
void CameraStateNotifier::setRecordingStatus(RecordStatus value) { set(&CameraState::recordStatus, value); }
void CameraStateNotifier::setFlashBtnEnable(bool value) { set(&CameraState::isFlashBtnEnable, value); }
void CameraStateNotifier::setSwitchCameraBtnEnable(bool value) { set(&CameraState::isSwitchCameraBtnEnabled, value); }
void CameraStateNotifier::setIsRecordBtnEnable(bool value) { set(&CameraState::isRecordBtnEnabled, value); }
void CameraStateNotifier::setIsDoneBtnEnable(bool value) { set(&CameraState::isDoneBtnEnabled, value); }
void CameraStateNotifier::setRecordingTimeString(const QString& value) { set(&CameraState::recordingTimeString, value); }
void CameraStateNotifier::setBatteryState(platform::BatteryState value) { set(&CameraState::batteryState, value); }
void CameraStateNotifier::setVideoPath(const QString& value) { set(&CameraState::videoPath, value); }
void CameraStateNotifier::setBatteryLevel(int value) { set(&CameraState::batteryLevel, value); }
void CameraStateNotifier::setCurrentCameraIndex(int value) { set(&CameraState::currentCameraIndex, value); }
void CameraStateNotifier::setVideoList(const QStringList& value) { set(&CameraState::videoList, value); }
void CameraStateNotifier::setLogList(const QStringList& value) { set(&CameraState::logList, value); }
void CameraStateNotifier::setIsException() { set(&CameraState::exception, true); }
void CameraStateNotifier::setIsSavingVideo() { set(&CameraState::isSavingVideo, true); }
void CameraStateNotifier::setIsShowCancelConfirm(bool value) { set(&CameraState::isShowCancelConfirm, value); }
void CameraStateNotifier::setIsShowTimeLeftString(bool value) { set(&CameraState::isShowTimeLeftString, value); }
void CameraStateNotifier::setIsShowTimeIndicator(bool value) { set(&CameraState::isShowTimeIndicator, value); }
void CameraStateNotifier::setRecordingTimeLeftString(const QString& value) { set(&CameraState::recordingTimeLeftString, value); }
void CameraStateNotifier::setDispose() { set(&CameraState::isDispose, true); }
void CameraStateNotifier::setShowWaitingDialog(bool value) { set(&CameraState::isShowWaitingDialog, value); }
// clang-format on

} // namespace vandrel::recorder
