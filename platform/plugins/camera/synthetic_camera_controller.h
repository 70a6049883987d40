#pragma once

#include "platform/plugins/camera/camera_controller.h"

#include <QProcess>
#include <QSize>

#include <memory>

namespace vandrel::platform {

// One synthetic camera: an FFmpeg process paints its preview while it is initialised, and each
// recording is a second FFmpeg process that encodes the test pattern and a tone in real time
// until it is told to stop ("q" on its input), which lets it finish the file properly.
class SyntheticCameraController : public CameraController {
    Q_OBJECT
public:
    struct Settings {
        QString ffmpegProgram;
        QSize size;
        int frameRate = 25;
        QString outputFolder;
        bool enableAudio = true;
    };
    static constexpr QSize kPreviewSize { 320, 180 };

    SyntheticCameraController(CameraDescription description, Settings settings);
    ~SyntheticCameraController() override;

    const CameraDescription& description() const override { return m_description; }
    QCoro::Task<void> initialize() override;
    QCoro::Task<void> dispose() override;
    QCoro::Task<void> startVideoRecording() override;
    QCoro::Task<QString> stopVideoRecording() override;
    QCoro::Task<void> setFlashMode(FlashMode mode) override;
    bool isInitialized() const override { return m_initialized; }
    bool isRecordingVideo() const override { return m_recording != nullptr; }

private:
    QString pattern() const;
    std::unique_ptr<QProcess> makeProcess() const;
    void readPreview();
    void stopPreview();
    QString nextOutputPath() const;

    CameraDescription m_description;
    Settings m_settings;
    bool m_initialized = false;
    bool m_torch = false;
    std::unique_ptr<QProcess> m_preview;
    std::unique_ptr<QProcess> m_recording;
    QString m_recordingPath;
    QByteArray m_frameBytes;
};

} // namespace vandrel::platform
