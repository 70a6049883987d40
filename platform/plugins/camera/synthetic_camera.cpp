/*
 * Offers two fixed synthetic cameras and gives each controller the options this object resolved
 * once, at construction. Leftover recordings are collected from the same folder the controllers
 * write into.
 */
#include "platform/plugins/camera/synthetic_camera.h"

#include "platform/plugins/camera/recording_leftovers.h"
#include "platform/plugins/camera/synthetic_camera_controller.h"

#include <QStandardPaths>

namespace vandrel::platform {

SyntheticCamera::SyntheticCamera(Options options)
    : m_options(std::move(options))
{
    if (m_options.ffmpegProgram.isEmpty()) {
        // This can still be empty when FFmpeg is not found. The controller's initialize() then
        // throws CameraNotAvailable.
        m_options.ffmpegProgram = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    }
}

QCoro::Task<QList<CameraDescription>> SyntheticCamera::availableCameras()
{
    co_return QList<CameraDescription> {
        { QStringLiteral("Synthetic front camera"), CameraLensDirection::front, QByteArrayLiteral("synthetic-front") },
        { QStringLiteral("Synthetic back camera"), CameraLensDirection::back, QByteArrayLiteral("synthetic-back") },
    };
}

// The preset is ignored: the picture size always comes from the options.
std::unique_ptr<CameraController> SyntheticCamera::createController(
    const CameraDescription& camera, ResolutionPreset, bool enableAudio)
{
    SyntheticCameraController::Settings settings;
    settings.ffmpegProgram = m_options.ffmpegProgram;
    settings.size = m_options.size;
    settings.frameRate = m_options.frameRate;
    settings.outputFolder = m_options.outputFolder;
    settings.enableAudio = enableAudio;
    return std::make_unique<SyntheticCameraController>(camera, settings);
}

QStringList SyntheticCamera::collectLeftoverRecordings()
{
    return RecordingLeftovers::collect(m_options.outputFolder);
}

} // namespace vandrel::platform
