#pragma once

#include "platform/plugins/camera/camera.h"

#include <QSize>
#include <QString>

namespace vandrel::platform {

// Cameras for a machine that has none (this one, CI): a front and a back camera whose recordings
// are real MP4 files of an FFmpeg test pattern with a tone, and whose preview is the same pattern.
class SyntheticCamera : public Camera {
public:
    struct Options {
        // Empty: `ffmpeg` on the search path.
        QString ffmpegProgram;
        // The recorded picture; 720p whatever the preset, since encoding more in real time costs a
        // whole core for a picture nobody needs.
        QSize size { 1280, 720 };
        int frameRate = 25;
        // Where recordings are written: the user's own folder, which outlives a restart (see
        // Camera::create). Recording fails without one.
        QString outputFolder;
    };

    explicit SyntheticCamera(Options options);

    QCoro::Task<QList<CameraDescription>> availableCameras() override;
    std::unique_ptr<CameraController> createController(
        const CameraDescription& camera, ResolutionPreset preset, bool enableAudio) override;
    QStringList collectLeftoverRecordings() override;

private:
    Options m_options;
};

} // namespace vandrel::platform
