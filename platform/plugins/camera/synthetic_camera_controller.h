#pragma once

#include "platform/plugins/camera/camera_controller.h"

#include <QLockFile>
#include <QProcess>
#include <QSize>
#include <QTimer>

#include <coroutine>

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
    QString stopVideoRecordingNow() override;
    QCoro::Task<void> setFlashMode(FlashMode mode) override;
    bool isInitialized() const override { return m_initialized; }
    // Not while a start waits for its first media: there is nothing to stop yet.
    bool isRecordingVideo() const override { return m_recording != nullptr && m_recordingStarted; }

private:
    // Resumes a start that waits for its first media: progress came, the process ended, the
    // wait timed out or the camera is being released.
    void wakeProgressWaiter();

    QString pattern() const;
    // A process is deleted from the event loop: a coroutine that awaited its end resumes inside
    // its "finished" signal, and deleting it there would pull it from under its own emission.
    struct DeleteLater {
        void operator()(QProcess* process) const { process->deleteLater(); }
    };
    using Process = std::unique_ptr<QProcess, DeleteLater>;
    Process makeProcess() const;
    void readPreview();
    void readRecordingProgress();
    void abandonRecording();
    void stopPreview();
    QString nextOutputPath() const;

    CameraDescription m_description;
    Settings m_settings;
    bool m_initialized = false;
    bool m_torch = false;
    Process m_preview;
    Process m_recording;
    QString m_recordingPath;
    std::unique_ptr<QLockFile> m_recordingLock;
    bool m_recordingStarted = false;
    std::coroutine_handle<> m_progressWaiter;
    QTimer m_firstMediaTimer;
    bool m_releasing = false;
    QByteArray m_progressBytes;
    // Microseconds of media FFmpeg has written so far.
    qint64 m_recordedMicroseconds = 0;
    QByteArray m_frameBytes;
};

} // namespace vandrel::platform
