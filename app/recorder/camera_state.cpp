/*
 * Gives CameraState a readable dump and a hash. toString lists all 25 fields in declaration order.
 * qHash folds in the same 25 fields that the defaulted operator== compares, so equal records
 * always hash alike.
 */
#include "app/recorder/camera_state.h"

#include <QHashFunctions>

namespace vandrel::recorder {

namespace {

// Booleans appear as "true" or "false".
QString text(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Entries are joined inside brackets, so ["a","b"] prints as "[a, b]" and an empty list prints as
// "[]".
QString text(const QStringList& list)
{
    return QStringLiteral("[") + list.join(QStringLiteral(", ")) + QStringLiteral("]");
}

QString text(platform::BatteryState state)
{
    // The unknown enumerator, like any value outside the listed ones, falls through to
    // "BatteryState.unknown".
    switch (state) {
    case platform::BatteryState::full:
        return QStringLiteral("BatteryState.full");
    case platform::BatteryState::charging:
        return QStringLiteral("BatteryState.charging");
    case platform::BatteryState::discharging:
        return QStringLiteral("BatteryState.discharging");
    case platform::BatteryState::connectedNotCharging:
        return QStringLiteral("BatteryState.connectedNotCharging");
    case platform::BatteryState::unknown:
        break;
    }
    return QStringLiteral("BatteryState.unknown");
}

} // namespace

QString CameraState::toString() const
{
    // Strings are not quoted, so an empty videoPath prints as "videoPath: " with nothing after it.
    QStringList fields {
        QStringLiteral("isCameraInit: ") + text(isCameraInit),
        QStringLiteral("isShowSwitchCameraBtn: ") + text(isShowSwitchCameraBtn),
        QStringLiteral("isShowFlashBtn: ") + text(isShowFlashBtn),
        QStringLiteral("isShowDoneBtn: ") + text(isShowDoneBtn),
        QStringLiteral("isFlashOn: ") + text(isFlashOn),
        QStringLiteral("recordStatus: ") + recorder::toString(recordStatus),
        QStringLiteral("isFlashBtnEnable: ") + text(isFlashBtnEnable),
        QStringLiteral("isSwitchCameraBtnEnabled: ") + text(isSwitchCameraBtnEnabled),
        QStringLiteral("isRecordBtnEnabled: ") + text(isRecordBtnEnabled),
        QStringLiteral("isDoneBtnEnabled: ") + text(isDoneBtnEnabled),
        QStringLiteral("recordingTimeString: ") + recordingTimeString,
        QStringLiteral("batteryState: ") + text(batteryState),
        QStringLiteral("videoPath: ") + videoPath,
        QStringLiteral("batteryLevel: ") + QString::number(batteryLevel),
        QStringLiteral("currentCameraIndex: ") + QString::number(currentCameraIndex),
        QStringLiteral("videoList: ") + text(videoList),
        QStringLiteral("logList: ") + text(logList),
        QStringLiteral("exception: ") + text(exception),
        QStringLiteral("isSavingVideo: ") + text(isSavingVideo),
        QStringLiteral("isShowCancelConfirm: ") + text(isShowCancelConfirm),
        QStringLiteral("isShowTimeLeftString: ") + text(isShowTimeLeftString),
        QStringLiteral("isShowTimeIndicator: ") + text(isShowTimeIndicator),
        QStringLiteral("recordingTimeLeftString: ") + recordingTimeLeftString,
        QStringLiteral("isDispose: ") + text(isDispose),
        QStringLiteral("isShowWaitingDialog: ") + text(isShowWaitingDialog),
    };
    return QStringLiteral("CameraState(") + fields.join(QStringLiteral(", ")) + QStringLiteral(")");
}

size_t qHash(const CameraState& state, size_t seed)
{
    QtPrivate::QHashCombine combine;
    // The type-name tag starts the chain from a value of its own, so different types with similar
    // fields start from different seeds.
    seed = combine(seed, QStringLiteral("CameraState"));
    for (const bool flag : { state.isCameraInit, state.isShowSwitchCameraBtn, state.isShowFlashBtn, state.isShowDoneBtn,
             state.isFlashOn, state.isFlashBtnEnable, state.isSwitchCameraBtnEnabled, state.isRecordBtnEnabled,
             state.isDoneBtnEnabled, state.exception, state.isSavingVideo, state.isShowCancelConfirm,
             state.isShowTimeLeftString, state.isShowTimeIndicator, state.isDispose, state.isShowWaitingDialog }) {
        seed = combine(seed, flag);
    }
    // Enums are combined through their int values.
    seed = combine(seed, int(state.recordStatus));
    seed = combine(seed, int(state.batteryState));
    seed = combine(seed, state.recordingTimeString);
    seed = combine(seed, state.videoPath);
    seed = combine(seed, state.batteryLevel);
    seed = combine(seed, state.currentCameraIndex);
    seed = combine(seed, state.recordingTimeLeftString);
    for (const auto& entry : state.videoList) {
        seed = combine(seed, entry);
    }
    // Adding each list's length after its entries keeps the two lists apart. Without it, videoList
    // ["a"] with an empty logList, and an empty videoList with logList ["a"], would feed the same
    // sequence of values.
    seed = combine(seed, state.videoList.size());
    for (const auto& entry : state.logList) {
        seed = combine(seed, entry);
    }
    seed = combine(seed, state.logList.size());
    return seed;
}

} // namespace vandrel::recorder
