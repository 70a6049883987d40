#pragma once

#include "platform/plugins/camera/camera.h"

namespace vandrel::platform {

// The system's cameras through Qt Multimedia.
class QtCamera : public Camera {
public:
    QCoro::Task<QList<CameraDescription>> availableCameras() override;
    std::unique_ptr<CameraController> createController(
        const CameraDescription& camera, ResolutionPreset preset, bool enableAudio) override;
    QStringList collectLeftoverRecordings() override;

    static bool hasCameras();
};

} // namespace vandrel::platform
