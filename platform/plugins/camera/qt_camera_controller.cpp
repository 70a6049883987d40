/*
 * Drives one system camera through a Qt capture session. initialize finds the device by id, picks
 * a format for the preset, and wires the camera, recorder, preview sink and an optional microphone
 * into the session. A recording runs from start to stop, awaited or blocking, guarded by
 * m_initialized and m_recording. Each recording has its own file and holds a lock from
 * RecordingLeftovers::lockRecording until it stops. Waits on the camera to start and the recorder
 * are bounded: 10 s to start, 30 s to stop.
 */
#include "platform/plugins/camera/qt_camera_controller.h"

#include "platform/core/signal_wait.h"
#include "platform/plugins/camera/camera_exception.h"
#include "platform/plugins/camera/recording_file_check.h"
#include "platform/plugins/camera/recording_leftovers.h"

#include <QAudioDevice>
#include <QCameraDevice>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>

namespace vandrel::platform {

namespace {

constexpr std::chrono::seconds kStartLimit { 10 };
constexpr std::chrono::seconds kStopLimit { 30 };

QString cameraErrorCode(QCamera::Error error)
{
    // CameraError maps to access denied. Every other error maps to cameraNotReadable, and so does
    // NoError, which is what a camera that never became active within the limit reports.
    return error == QCamera::CameraError ? QStringLiteral("CameraAccessDenied") : QStringLiteral("cameraNotReadable");
}

} // namespace

QtCameraController::QtCameraController(
    CameraDescription description, ResolutionPreset preset, bool enableAudio, QString recordingFolder)
    : m_description(std::move(description))
    , m_preset(preset)
    , m_enableAudio(enableAudio)
    , m_recordingFolder(std::move(recordingFolder))
{
    connect(&m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        // Frames that do not convert give a null image and are dropped.
        const QImage image = frame.toImage();
        if (!image.isNull()) {
            emit previewFrame(image);
        }
    });
}

QtCameraController::~QtCameraController()
{
    if (m_recording) {
        // Stops a running recorder without waiting for it, since a destructor cannot await.
        m_recorder.stop();
    }
}

void QtCameraController::chooseFormat()
{
    const auto formats = m_camera->cameraDevice().videoFormats();
    // A camera that lists no formats keeps Qt's default one.
    if (formats.isEmpty()) {
        return;
    }
    // The high presets take the largest picture the camera offers, at its best frame rate.
    const int limit = m_preset == ResolutionPreset::low ? 320 * 240
        : m_preset == ResolutionPreset::medium          ? 720 * 480
        : m_preset == ResolutionPreset::high            ? 1280 * 720
                                                        : std::numeric_limits<int>::max();
    QCameraFormat best;
    auto area = [](const QCameraFormat& format) { return format.resolution().width() * format.resolution().height(); };
    // For medium the limit is 345600 pixels: 640x480 (307200) fits and 1280x720 (921600) is
    // skipped. Among fitting formats the largest area wins, and a tie goes to the higher maximum
    // frame rate.
    for (const auto& format : formats) {
        if (area(format) > limit) {
            continue;
        }
        if (best.isNull() || area(format) > area(best)
            || (area(format) == area(best) && format.maxFrameRate() > best.maxFrameRate())) {
            best = format;
        }
    }
    // When every format exceeds the limit, as for the low preset on a camera whose smallest format
    // is 640x480, the camera keeps its default format.
    if (!best.isNull()) {
        m_camera->setCameraFormat(best);
    }
}

QCoro::Task<void> QtCameraController::initialize()
{
    // A second initialize is a no-op; a fresh camera is built only after dispose has reset
    // m_initialized.
    if (m_initialized) {
        co_return;
    }
    QCameraDevice device;
    // Matches on the platform id; if nothing matches, the device stays null and the camera counts
    // as gone.
    for (const auto& input : QMediaDevices::videoInputs()) {
        if (input.id() == m_description.id) {
            device = input;
        }
    }
    if (device.isNull()) {
        throw CameraException(QStringLiteral("cameraNotReadable"), QStringLiteral("the camera is gone"));
    }
    m_camera = std::make_unique<QCamera>(device);
    chooseFormat();
    m_session.setCamera(m_camera.get());
    m_session.setRecorder(&m_recorder);
    m_session.setVideoSink(&m_sink);
    // With audio asked for but no audio input present, recordings hold video only.
    if (m_enableAudio && !QMediaDevices::audioInputs().isEmpty()) {
        m_audio = std::make_unique<QAudioInput>(QMediaDevices::defaultAudioInput());
        m_session.setAudioInput(m_audio.get());
    }
    m_camera->start();
    if (!m_camera->isActive()) {
        // Waits for activeChanged or 10 s, whichever comes first; the check below then covers both
        // a timeout and an error.
        co_await signalOrTimeout(m_camera.get(), &QCamera::activeChanged, kStartLimit);
    }
    if (m_camera->error() != QCamera::NoError || !m_camera->isActive()) {
        throw CameraException(cameraErrorCode(m_camera->error()), m_camera->errorString());
    }
    m_initialized = true;
    emit valueChanged();
}

QCoro::Task<void> QtCameraController::dispose()
{
    if (m_recording) {
        m_recorder.stop();
        // Waits for the recorder to stop before removing the file, so the file is not removed
        // while it is still being written.
        co_await waitForRecorderState(QMediaRecorder::StoppedState, kStopLimit);
        m_recording = false;
        QFile::remove(m_outputPath);
        m_recordingLock.reset();
    }
    if (m_camera) {
        m_camera->stop();
    }
    // The session is detached before the objects it points to are destroyed.
    m_session.setCamera(nullptr);
    m_session.setAudioInput(nullptr);
    m_camera.reset();
    m_audio.reset();
    m_initialized = false;
    emit valueChanged();
}

QCoro::Task<bool> QtCameraController::waitForRecorderState(
    QMediaRecorder::RecorderState state, std::chrono::milliseconds limit)
{
    // The deadline is fixed once, so waking on states other than the wanted one does not extend
    // the bound.
    const auto deadline = QDateTime::currentDateTime().addMSecs(limit.count());
    // The loop ends on the wanted state or on any recorder error; only the wanted state yields
    // true.
    while (m_recorder.recorderState() != state && m_recorder.error() == QMediaRecorder::NoError) {
        const auto left = QDateTime::currentDateTime().msecsTo(deadline);
        if (left <= 0) {
            co_return false;
        }
        co_await signalOrTimeout(&m_recorder, &QMediaRecorder::recorderStateChanged, std::chrono::milliseconds(left));
    }
    co_return m_recorder.recorderState() == state;
}

QCoro::Task<void> QtCameraController::startVideoRecording()
{
    if (!m_initialized) {
        throw CameraException(QStringLiteral("Uninitialized CameraController"),
            QStringLiteral("startVideoRecording() was called on an uninitialized CameraController."));
    }
    if (m_recording) {
        throw CameraException(QStringLiteral("A video recording is already started."), std::nullopt);
    }
    const QString folder = m_recordingFolder;
    // mkpath creates missing folders; an empty folder string is refused.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        throw CameraException(QStringLiteral("videoRecordingFailed"), QStringLiteral("no folder to record into"));
    }
    QString path;
    int n = 0;
    // The timestamp has millisecond precision, and the counter grows until the name is unused, so
    // two recordings never share a file.
    do {
        path = QDir(folder).filePath(
            QStringLiteral("VID_%1_%2.mp4")
                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss_zzz")))
                .arg(++n));
    } while (QFileInfo::exists(path));
    QMediaFormat format(QMediaFormat::MPEG4);
    format.setVideoCodec(QMediaFormat::VideoCodec::H264);
    format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
    m_recorder.setMediaFormat(format);
    m_recorder.setQuality(QMediaRecorder::VeryHighQuality);
    m_recorder.setOutputLocation(QUrl::fromLocalFile(path));
    m_outputPath = path;
    m_recordingLock = RecordingLeftovers::lockRecording(path);
    m_recorder.record();
    // On failure the recorder is stopped and the lock dropped before the error reaches the caller.
    if (!co_await waitForRecorderState(QMediaRecorder::RecordingState, kStartLimit)) {
        const auto reason = m_recorder.errorString();
        m_recorder.stop();
        m_recordingLock.reset();
        throw CameraException(QStringLiteral("videoRecordingFailed"), reason);
    }
    m_recording = true;
    emit valueChanged();
}

QCoro::Task<QString> QtCameraController::stopVideoRecording()
{
    if (!m_recording) {
        throw CameraException(QStringLiteral("No video is recording"), std::nullopt);
    }
    // Cleared before the wait, so isRecordingVideo is false during it and a second stop throws at
    // once.
    m_recording = false;
    emit valueChanged();
    // Moved into a local so the lock is released when this coroutine ends, on success or on a
    // throw.
    const auto lock = std::move(m_recordingLock);
    m_recorder.stop();
    // The file is complete only once the recorder reports that it stopped, and it counts only
    // when it plays: a recorder stopped before its first frame leaves a file without streams.
    if (!co_await waitForRecorderState(QMediaRecorder::StoppedState, kStopLimit)) {
        throw CameraException(QStringLiteral("videoRecordingFailed"), m_recorder.errorString());
    }
    // The recorder may have written somewhere other than the path it was given; the given path is
    // the fallback.
    const auto actual = m_recorder.actualLocation().toLocalFile();
    const QString path = actual.isEmpty() ? m_outputPath : actual;
    // plays needs the whole file: an index with at least one track and a length, and a media box
    // that is not empty.
    if (!RecordingFileCheck::plays(path)) {
        QFile::remove(path);
        throw CameraException(QStringLiteral("videoRecordingFailed"), QStringLiteral("the recording does not play"));
    }
    co_return path;
}

QString QtCameraController::stopVideoRecordingNow()
{
    if (!m_recording) {
        return {};
    }
    m_recording = false;
    // The lock is released on return, whatever path the file takes.
    const auto lock = std::move(m_recordingLock);
    m_recorder.stop();
    // The recorder finishes its file through the event loop, which may have ended with the
    // program: a loop of its own runs until then, for at most the stop's bound.
    if (m_recorder.recorderState() != QMediaRecorder::StoppedState && m_recorder.error() == QMediaRecorder::NoError) {
        QEventLoop loop;
        QTimer::singleShot(kStopLimit, &loop, &QEventLoop::quit);
        connect(&m_recorder, &QMediaRecorder::recorderStateChanged, &loop, [&loop](auto state) {
            if (state == QMediaRecorder::StoppedState) {
                loop.quit();
            }
        });
        connect(&m_recorder, &QMediaRecorder::errorOccurred, &loop, &QEventLoop::quit);
        // User input is held back so nothing reacts to it during this nested wait.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    const auto actual = m_recorder.actualLocation().toLocalFile();
    const QString path = actual.isEmpty() ? m_outputPath : actual;
    // holdsMedia is looser than plays: a cut-off media box with any data counts, so footage
    // without a finished index is kept.
    if (!RecordingFileCheck::holdsMedia(path)) {
        QFile::remove(path);
        return {};
    }
    return path;
}

QCoro::Task<void> QtCameraController::setFlashMode(FlashMode mode)
{
    if (!m_camera) {
        throw CameraException(QStringLiteral("Uninitialized CameraController"), std::nullopt);
    }
    // Every mode other than torch turns the torch off.
    const auto torch = mode == FlashMode::torch ? QCamera::TorchOn : QCamera::TorchOff;
    // Support is checked for the requested mode, off included.
    if (!m_camera->isTorchModeSupported(torch)) {
        throw CameraException(QStringLiteral("setFlashModeFailed"), QStringLiteral("this camera has no torch"));
    }
    m_camera->setTorchMode(torch);
    emit valueChanged();
    co_return;
}

} // namespace vandrel::platform
