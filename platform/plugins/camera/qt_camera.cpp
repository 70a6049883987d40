/*
 * Lists Qt Multimedia's video inputs as camera descriptions and gives each camera a
 * QtCameraController. Every controller records into the one recording folder, and leftover
 * recordings are collected from the same folder. Camera::create chooses between this back-end and
 * the synthetic camera.
 */
#include "platform/plugins/camera/qt_camera.h"

#include "platform/plugins/camera/qt_camera_controller.h"
#include "platform/plugins/camera/recording_leftovers.h"
#include "platform/plugins/camera/synthetic_camera.h"

#include <QCameraDevice>
#include <QMediaDevices>

namespace vandrel::platform {

QtCamera::QtCamera(QString recordingFolder)
    : m_recordingFolder(std::move(recordingFolder))
{
}

QCoro::Task<QList<CameraDescription>> QtCamera::availableCameras()
{
    QList<CameraDescription> cameras;
    for (const auto& device : QMediaDevices::videoInputs()) {
        // Positions other than front and back, including an unspecified one, count as external.
        CameraLensDirection direction = CameraLensDirection::external;
        if (device.position() == QCameraDevice::FrontFace) {
            direction = CameraLensDirection::front;
        } else if (device.position() == QCameraDevice::BackFace) {
            direction = CameraLensDirection::back;
        }
        cameras.append({ device.description(), direction, device.id() });
    }
    co_return cameras;
}

std::unique_ptr<CameraController> QtCamera::createController(
    const CameraDescription& camera, ResolutionPreset preset, bool enableAudio)
{
    return std::make_unique<QtCameraController>(camera, preset, enableAudio, m_recordingFolder);
}

QStringList QtCamera::collectLeftoverRecordings()
{
    return RecordingLeftovers::collect(m_recordingFolder);
}

bool QtCamera::hasCameras()
{
    return !QMediaDevices::videoInputs().isEmpty();
}

std::shared_ptr<Camera> Camera::create(const QString& recordingFolder)
{
    const auto choice = qEnvironmentVariable("VANDREL_CAMERA");
    // The synthetic camera gets the same folder, so either back-end leaves its recordings in one
    // place.
    SyntheticCamera::Options synthetic;
    synthetic.outputFolder = recordingFolder;
    if (choice == QStringLiteral("synthetic")) {
        return std::make_shared<SyntheticCamera>(synthetic);
    }
    // "system" takes the Qt cameras even when there are none. Any other value, such as "foo", is
    // treated like an unset variable and decided by whether a video input exists.
    if (choice == QStringLiteral("system") || QtCamera::hasCameras()) {
        return std::make_shared<QtCamera>(recordingFolder);
    }
    return std::make_shared<SyntheticCamera>(synthetic);
}

} // namespace vandrel::platform
