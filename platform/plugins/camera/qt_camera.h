/*
 * Declares the Qt Multimedia camera back-end. It keeps only the recording folder, which it hands
 * to each controller and to the leftover collection; hasCameras feeds the choice in
 * Camera::create.
 */
#pragma once

#include "platform/plugins/camera/camera.h"

namespace vandrel::platform {

// The system's cameras through Qt Multimedia.
class QtCamera : public Camera {
public:
    explicit QtCamera(QString recordingFolder);

    QCoro::Task<QList<CameraDescription>> availableCameras() override;
    std::unique_ptr<CameraController> createController(
        const CameraDescription& camera, ResolutionPreset preset, bool enableAudio) override;
    QStringList collectLeftoverRecordings() override;

    static bool hasCameras();

private:
    QString m_recordingFolder;
};

} // namespace vandrel::platform
