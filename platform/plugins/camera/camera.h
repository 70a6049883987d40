#pragma once

#include "platform/plugins/camera/camera_controller.h"
#include "platform/plugins/camera/camera_description.h"
#include "platform/plugins/camera/resolution_preset.h"

#include <QCoroTask>
#include <QList>

#include <memory>

namespace vandrel::platform {

// The machine's cameras and a controller for each.
class Camera {
public:
    virtual ~Camera() = default;

    // Throws CameraException when the cameras cannot be listed.
    virtual QCoro::Task<QList<CameraDescription>> availableCameras() = 0;
    virtual std::unique_ptr<CameraController> createController(
        const CameraDescription& camera, ResolutionPreset preset, bool enableAudio)
        = 0;
    // The recordings an earlier run of the program started and never collected (it was killed while
    // it recorded): those holding media, for the caller to take over; empty ones are removed.
    virtual QStringList collectLeftoverRecordings() = 0;

    // The camera facility of this machine: the synthetic camera when VANDREL_CAMERA is "synthetic",
    // the system's cameras when it is "system"; unset, the system's cameras when there is at least
    // one, else the synthetic camera. Either records into `recordingFolder`, which must be the
    // user's own and outlive a restart: a program that dies while it records leaves its running
    // recording there, and only the next opening of the recorder collects it.
    static std::shared_ptr<Camera> create(const QString& recordingFolder);
};

} // namespace vandrel::platform
