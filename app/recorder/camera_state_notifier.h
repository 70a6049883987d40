#pragma once

#include "app/recorder/camera_state.h"

#include <QObject>

namespace vandrel::recorder {

// Holds the recording screen's current record and replaces it through one setter per field.
// Every change starts from the current record, so changes made between two renderings all stay.
class CameraStateNotifier : public QObject {
    Q_OBJECT
public:
    explicit CameraStateNotifier(QObject* parent = nullptr);

    const CameraState& state() const { return m_state; }

    void setCameraInitSuccess(bool value);
    void setShowSwitchCameraBtn();
    void setShowFlashBtn(bool value);
    void setIsShowDoneBtn(bool value);
    void setFlashOn(bool value);
    void setRecordingStatus(RecordStatus value);
    void setFlashBtnEnable(bool value);
    void setSwitchCameraBtnEnable(bool value);
    void setIsRecordBtnEnable(bool value);
    void setIsDoneBtnEnable(bool value);
    void setRecordingTimeString(const QString& value);
    void setBatteryState(platform::BatteryState value);
    void setVideoPath(const QString& value);
    void setBatteryLevel(int value);
    void setCurrentCameraIndex(int value);
    void setVideoList(const QStringList& value);
    void setLogList(const QStringList& value);
    void setIsException();
    void setIsSavingVideo();
    void setIsShowCancelConfirm(bool value);
    void setIsShowTimeLeftString(bool value);
    void setIsShowTimeIndicator(bool value);
    void setRecordingTimeLeftString(const QString& value);
    void setDispose();
    void setShowWaitingDialog(bool value);

signals:
    void stateChanged(const vandrel::recorder::CameraState& state);

private:
    template <typename T> void set(T CameraState::*field, T value);

    CameraState m_state;
};

} // namespace vandrel::recorder
