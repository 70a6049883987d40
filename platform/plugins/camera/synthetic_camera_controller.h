#pragma once

#include "platform/plugins/camera/camera_controller.h"

#include <QLockFile>
#include <QProcess>
#include <QSize>

#include <memory>

namespace vandrel::platform {

// One synthetic camera: an FFmpeg process paints its preview while it is initialised, and each
// recording is a second FFmpeg process that encodes the test pattern and a tone in real time
// until it is told to stop ("q" on its input), which lets it finish the file properly. A start
// completes once FFmpeg has written picture and sound, and a stop once the file is finished and
// plays: told to stop any earlier, FFmpeg ends with success and a file without streams.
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
    // Not while a start waits for its first media: there is nothing to stop yet.
    bool isRecordingVideo() const override { return m_recording != nullptr && m_recordingStarted; }

signals:
    // FFmpeg reported progress of the recording, or the recording process ended.
    void recordingProgress();

private:
    QString pattern() const;
    std::unique_ptr<QProcess> makeProcess() const;
    void readPreview();
    void readRecordingProgress();
    void abandonRecording();
    void stopPreview();
    QString nextOutputPath() const;

    CameraDescription m_description;
    Settings m_settings;
    bool m_initialized = false;
    bool m_torch = false;
    std::unique_ptr<QProcess> m_preview;
    std::unique_ptr<QProcess> m_recording;
    QString m_recordingPath;
    std::unique_ptr<QLockFile> m_recordingLock;
    bool m_recordingStarted = false;
    QByteArray m_progressBytes;
    // Microseconds of media FFmpeg has written so far.
    qint64 m_recordedMicroseconds = 0;
    QByteArray m_frameBytes;
};

} // namespace vandrel::platform
