#pragma once

#include "platform/plugins/camera/camera_controller.h"
#include "platform/plugins/camera/resolution_preset.h"

#include <QAudioInput>
#include <QCamera>
#include <QLockFile>
#include <QMediaCaptureSession>
#include <QMediaRecorder>
#include <QVideoSink>

#include <memory>

namespace vandrel::platform {

// A system camera: a capture session with the camera in its largest format (for the high presets),
// the default microphone when audio is on, a recorder writing MP4 and a video sink for the preview.
class QtCameraController : public CameraController {
    Q_OBJECT
public:
    // Recordings are written into `recordingFolder` before the recorder takes them.
    QtCameraController(
        CameraDescription description, ResolutionPreset preset, bool enableAudio, QString recordingFolder);
    ~QtCameraController() override;

    const CameraDescription& description() const override { return m_description; }
    QCoro::Task<void> initialize() override;
    QCoro::Task<void> dispose() override;
    QCoro::Task<void> startVideoRecording() override;
    QCoro::Task<QString> stopVideoRecording() override;
    QString stopVideoRecordingNow() override;
    QCoro::Task<void> setFlashMode(FlashMode mode) override;
    bool isInitialized() const override { return m_initialized; }
    bool isRecordingVideo() const override { return m_recording; }

private:
    QCoro::Task<bool> waitForRecorderState(QMediaRecorder::RecorderState state, std::chrono::milliseconds limit);
    void chooseFormat();

    CameraDescription m_description;
    ResolutionPreset m_preset;
    bool m_enableAudio;
    QString m_recordingFolder;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QAudioInput> m_audio;
    QMediaCaptureSession m_session;
    QMediaRecorder m_recorder;
    QVideoSink m_sink;
    bool m_initialized = false;
    bool m_recording = false;
    QString m_outputPath;
    std::unique_ptr<QLockFile> m_recordingLock;
};

} // namespace vandrel::platform
