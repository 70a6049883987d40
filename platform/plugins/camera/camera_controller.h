#pragma once

#include "platform/plugins/camera/camera_description.h"
#include "platform/plugins/camera/resolution_preset.h"

#include <QCoroTask>
#include <QImage>
#include <QObject>

namespace vandrel::platform {

// One camera in use: initialise it, record videos to files of its own choosing, switch the torch,
// and watch its preview. Operations throw CameraException when the camera refuses them.
class CameraController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual const CameraDescription& description() const = 0;
    virtual QCoro::Task<void> initialize() = 0;
    // Releases the device; a recording still running is abandoned and its file removed.
    virtual QCoro::Task<void> dispose() = 0;
    // Ends a recording (running or still starting) whose screen goes without stopping it: waits at
    // most a bounded time for the file to be finished, and keeps the file even when it could not
    // be, since it holds the user's footage; a file without any media is removed. Blocks: the
    // program may be ending, with no event loop left to wait on. The file's path, or empty.
    virtual QString stopVideoRecordingNow() = 0;
    virtual QCoro::Task<void> startVideoRecording() = 0;
    // Completes once the file is completely written, with its path.
    virtual QCoro::Task<QString> stopVideoRecording() = 0;
    virtual QCoro::Task<void> setFlashMode(FlashMode mode) = 0;

    virtual bool isInitialized() const = 0;
    virtual bool isRecordingVideo() const = 0;

signals:
    // Any of the values above changed.
    void valueChanged();
    // A new preview picture, as the camera sees it (not mirrored).
    void previewFrame(const QImage& frame);
};

} // namespace vandrel::platform
