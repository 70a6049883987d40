#pragma once

#include "app/recorder/record_status.h"
#include "platform/plugins/battery/battery_state.h"

#include <QString>
#include <QStringList>

namespace vandrel::recorder {

// Everything the recording screen shows and decides on. A record is never changed once made:
// the notifier replaces it whole, so a screen that kept one keeps what it rendered.
struct CameraState {
    bool isCameraInit = false;
    bool isShowSwitchCameraBtn = false;
    bool isShowFlashBtn = false;
    bool isShowDoneBtn = false;
    bool isFlashOn = false;
    RecordStatus recordStatus = RecordStatus::stop;
    bool isFlashBtnEnable = true;
    bool isSwitchCameraBtnEnabled = true;
    bool isRecordBtnEnabled = true;
    bool isDoneBtnEnabled = true;
    QString recordingTimeString = QStringLiteral("00:00");
    platform::BatteryState batteryState = platform::BatteryState::unknown;
    QString videoPath;
    int batteryLevel = 0;
    int currentCameraIndex = 0;
    QStringList videoList;
    QStringList logList;
    bool exception = false;
    bool isSavingVideo = false;
    bool isShowCancelConfirm = false;
    bool isShowTimeLeftString = false;
    bool isShowTimeIndicator = false;
    QString recordingTimeLeftString;
    bool isDispose = false;
    bool isShowWaitingDialog = false;

    friend bool operator==(const CameraState&, const CameraState&) = default;

    // Every field by name, for diagnostics.
    QString toString() const;
};

size_t qHash(const CameraState& state, size_t seed = 0);

} // namespace vandrel::recorder
