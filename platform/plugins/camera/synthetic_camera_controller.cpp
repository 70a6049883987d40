/*
 * Runs the synthetic camera through two FFmpeg child processes. The preview process pipes raw RGB
 * frames, which readPreview cuts into images. The recording process reports progress lines, which
 * readRecordingProgress parses into microseconds written. startVideoRecording suspends on its own
 * awaitable until media shows, the process ends, the first-media timer fires, dispose replaces the
 * recording or the destructor runs; wakeProgressWaiter is what resumes it. From start to stop,
 * each recording holds a lock on its path, which keeps RecordingLeftovers::collect away from it.
 */
#include "platform/plugins/camera/synthetic_camera_controller.h"

#include "platform/plugins/camera/camera_exception.h"
#include "platform/plugins/camera/recording_file_check.h"
#include "platform/plugins/camera/recording_leftovers.h"
#include "platform/plugins/child_process/child_process.h"

#include <QCoroProcess>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>

namespace vandrel::platform {

namespace {

// The longest wait for an FFmpeg process to start, for the preview and for a recording alike.
constexpr std::chrono::seconds kStartLimit { 10 };
// From the process's start to its first written media: opening the sources and the encoders. A
// busy machine takes seconds; a process that takes this long is stuck.
constexpr std::chrono::seconds kFirstMediaLimit { 60 };
// Finishing the file after "q" takes a moment; a process that needs longer is stuck.
constexpr std::chrono::seconds kStopLimit { 20 };
// Preview frames per second, passed to FFmpeg as the pattern's rate.
constexpr int kPreviewRate = 10;

} // namespace

SyntheticCameraController::SyntheticCameraController(CameraDescription description, Settings settings)
    : m_description(std::move(description))
    , m_settings(std::move(settings))
{
    m_firstMediaTimer.setSingleShot(true);
    // Without the timer, a running FFmpeg that writes nothing would never wake the waiting start.
    // The start would then never see its deadline pass.
    connect(&m_firstMediaTimer, &QTimer::timeout, this, &SyntheticCameraController::wakeProgressWaiter);
}

SyntheticCameraController::~SyntheticCameraController()
{
    // A start still waiting ends now, while everything it looks at is still here.
    m_releasing = true;
    // QPointer `self` is still set while this destructor runs, so m_releasing is what makes the
    // resumed start throw before it touches the recording.
    wakeProgressWaiter();
    stopPreview();
    if (m_recording) {
        m_recording->disconnect(this);
        // A kill, not "q": the unfinished file is deleted by abandonRecording anyway.
        m_recording->kill();
        m_recording->waitForFinished(2000);
        abandonRecording();
    }
}

void SyntheticCameraController::abandonRecording()
{
    m_recording.reset();
    m_recordingStarted = false;
    QFile::remove(m_recordingPath);
    // The lock goes last, so the file is deleted while it is still guarded against collect() in
    // another run.
    m_recordingLock.reset();
}

QString SyntheticCameraController::pattern() const
{
    // Two patterns, so that a switch of cameras shows in the preview and in the files.
    return m_description.lensDirection == CameraLensDirection::back ? QStringLiteral("testsrc")
                                                                    : QStringLiteral("testsrc2");
}

SyntheticCameraController::Process SyntheticCameraController::makeProcess() const
{
    // The DeleteLater deleter means the process is destroyed from the event loop, never inside its
    // own signal.
    Process process(new QProcess);
    process->setProgram(m_settings.ffmpegProgram);
    return process;
}

QCoro::Task<void> SyntheticCameraController::initialize()
{
    if (m_initialized) {
        co_return;
    }
    // An empty path (FFmpeg not found) and a file that cannot be run both fail here, before any
    // process is started.
    if (m_settings.ffmpegProgram.isEmpty() || !QFileInfo(m_settings.ffmpegProgram).isExecutable()) {
        throw CameraException(QStringLiteral("CameraNotAvailable"), QStringLiteral("FFmpeg is not installed"));
    }
    auto preview = makeProcess();
    const QString source = QStringLiteral("%1=size=%2x%3:rate=%4")
                               .arg(pattern())
                               .arg(kPreviewSize.width())
                               .arg(kPreviewSize.height())
                               .arg(kPreviewRate);
    // "-re" paces the pattern at its rate. Each frame arrives on standard output as raw RGB, 320 ×
    // 180 × 3 = 172800 bytes.
    preview->setArguments({ "-v", "error", "-nostdin", "-re", "-f", "lavfi", "-i", source, "-f", "rawvideo", "-pix_fmt",
        "rgb24", "pipe:1" });
    preview->setStandardErrorFile(QProcess::nullDevice());
    connect(preview.get(), &QProcess::readyReadStandardOutput, this, &SyntheticCameraController::readPreview);
    // A test pattern never ends on its own: the process must not outlive the program.
    startChildProcess(*preview, QIODevice::ReadOnly);
    // The raw pointer is kept because the process moves into m_preview, which now owns it.
    auto* started = preview.get();
    m_preview = std::move(preview);
    if (!co_await qCoro(*started).waitForStarted(kStartLimit)) {
        stopPreview();
        throw CameraException(QStringLiteral("CameraNotAvailable"), QStringLiteral("the preview did not start"));
    }
    m_initialized = true;
    emit valueChanged();
}

void SyntheticCameraController::readPreview()
{
    if (!m_preview) {
        return;
    }
    // Output chunks do not line up with frames, so bytes gather in m_frameBytes until a whole
    // frame is there.
    m_frameBytes += m_preview->readAllStandardOutput();
    const qsizetype frameSize = qsizetype(kPreviewSize.width()) * kPreviewSize.height() * 3;
    QImage latest;
    // Only the newest whole frame is shown. For example, 400000 buffered bytes hold two frames
    // (345600 bytes): the second is kept, and 54400 bytes wait for the next read.
    while (m_frameBytes.size() >= frameSize) {
        latest = QImage(reinterpret_cast<const uchar*>(m_frameBytes.constData()), kPreviewSize.width(),
            kPreviewSize.height(), kPreviewSize.width() * 3, QImage::Format_RGB888)
                     .copy();
        m_frameBytes.remove(0, frameSize);
    }
    if (latest.isNull()) {
        return;
    }
    if (m_torch) {
        // With the torch on, the frame gets a translucent warm-white wash.
        QPainter painter(&latest);
        painter.fillRect(latest.rect(), QColor(255, 255, 230, 90));
    }
    emit previewFrame(latest);
}

void SyntheticCameraController::stopPreview()
{
    if (m_preview) {
        // Disconnecting first keeps readPreview from running while the process dies. Clearing the
        // buffer makes the next preview start on a frame boundary.
        m_preview->disconnect(this);
        m_preview->kill();
        m_preview->waitForFinished(2000);
        m_preview.reset();
    }
    m_frameBytes.clear();
}

QCoro::Task<void> SyntheticCameraController::dispose()
{
    stopPreview();
    // The recording is killed and its file deleted, whether it had started or was still waiting
    // for media.
    if (m_recording) {
        m_recording->disconnect(this);
        m_recording->kill();
        auto* recording = m_recording.get();
        co_await qCoro(*recording).waitForFinished(kStopLimit);
        abandonRecording();
        // A start still waiting for its first media learns that it has nothing to wait for.
        wakeProgressWaiter();
    }
    m_initialized = false;
    m_torch = false;
    emit valueChanged();
}

QString SyntheticCameraController::nextOutputPath() const
{
    // The counter is shared by every controller in the program. Together with the millisecond
    // timestamp it yields names like VID_<date>_<time>_<ms>_3.mp4, and the loop moves on while a
    // name is taken.
    static int counter = 0;
    if (m_settings.outputFolder.isEmpty() || !QDir().mkpath(m_settings.outputFolder)) {
        throw CameraException(QStringLiteral("videoRecordingFailed"), QStringLiteral("no folder to record into"));
    }
    QString path;
    do {
        path = QDir(m_settings.outputFolder)
                   .filePath(QStringLiteral("VID_%1_%2.mp4")
                                 .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss_zzz")))
                                 .arg(++counter));
    } while (QFileInfo::exists(path));
    return path;
}

QCoro::Task<void> SyntheticCameraController::startVideoRecording()
{
    if (!m_initialized) {
        throw CameraException(QStringLiteral("Uninitialized CameraController"),
            QStringLiteral("startVideoRecording() was called on an uninitialized CameraController."));
    }
    // m_recording is already set while a start waits for its first media, so a second start during
    // that wait also throws.
    if (m_recording) {
        throw CameraException(QStringLiteral("A video recording is already started."),
            QStringLiteral("startVideoRecording was called "
                           "when a recording is already "
                           "started."));
    }
    const QString path = nextOutputPath();
    // The path is locked before FFmpeg runs, so the file exists only under its lock.
    auto lock = RecordingLeftovers::lockRecording(path);
    if (!lock) {
        throw CameraException(QStringLiteral("videoRecordingFailed"), QStringLiteral("the output file is in use"));
    }
    // With the default options this reads, for the back camera, "testsrc=size=1280x720:rate=25".
    const QString video = QStringLiteral("%1=size=%2x%3:rate=%4")
                              .arg(pattern())
                              .arg(m_settings.size.width())
                              .arg(m_settings.size.height())
                              .arg(m_settings.frameRate);
    // Progress on standard output tells when media reaches the file and how much.
    QStringList arguments { "-v", "error", "-nostats", "-progress", "pipe:1", "-stats_period", "0.1", "-y", "-re", "-f",
        "lavfi", "-i", video };
    if (m_settings.enableAudio) {
        arguments << "-re"
                  << "-f"
                  << "lavfi"
                  << "-i"
                  << "sine=frequency=440:sample_rate=48000";
    }
    // "-g" set to the frame rate puts a keyframe every second, for example every 25 frames at 25
    // fps.
    arguments << "-c:v"
              << "libx264"
              << "-preset"
              << "ultrafast"
              << "-pix_fmt"
              << "yuv420p"
              // No frames held back in the encoder: what was recorded reaches the file at once.
              << "-tune"
              << "zerolatency"
              << "-g" << QString::number(m_settings.frameRate);
    if (m_settings.enableAudio) {
        arguments << "-c:a"
                  << "aac"
                  << "-b:a"
                  << "96k";
    }
    // Written a fragment at a time, each with its own index, at every keyframe (one a second) and
    // at least every half second: whatever reached the disk plays up to its last whole fragment,
    // however the program or the machine ended. A plain MP4 writes its only index at the end, and a
    // death before that leaves a file that does not play at all.
    arguments << "-movflags"
              << "+frag_keyframe+empty_moov+default_base_moof"
              << "-frag_duration"
              << "500000" << path;
    auto process = makeProcess();
    process->setArguments(arguments);
    process->setStandardErrorFile(QProcess::nullDevice());
    // Reset for each recording, so a previous recording's progress cannot count as media for this
    // one.
    m_progressBytes.clear();
    m_recordedMicroseconds = 0;
    connect(process.get(), &QProcess::readyReadStandardOutput, this, &SyntheticCameraController::readRecordingProgress);
    // A process that ends wakes the waiting start, which then sees it is no longer running.
    connect(process.get(), &QProcess::finished, this, &SyntheticCameraController::wakeProgressWaiter);
    // Should the program die, FFmpeg dies with it: the fragments already written still play.
    startChildProcess(*process, QIODevice::ReadWrite);
    // A QPointer, so a process deleted meanwhile, after dispose, reads as null rather than
    // dangling.
    QPointer<QProcess> started = process.get();
    m_recording = std::move(process);
    m_recordingPath = path;
    m_recordingLock = std::move(lock);
    // Guards every step after a suspension against a controller deleted while this coroutine
    // waited.
    QPointer self(this);
    if (!co_await qCoro(*started).waitForStarted(kStartLimit)) {
        // Clean up only if the recording is still this one: dispose may have replaced or cleared
        // it meanwhile.
        if (self && m_recording.get() == started) {
            abandonRecording();
        }
        throw CameraException(QStringLiteral("videoRecordingFailed"), QStringLiteral("FFmpeg did not start"));
    }
    // Told to stop before its first media, FFmpeg would end with success and a file without
    // streams; the recording has begun only once media is written.
    struct ProgressWait {
        SyntheticCameraController* controller;
        // The awaitable always suspends and stores its handle in m_progressWaiter, so only one
        // waiter exists at a time.
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { controller->m_progressWaiter = waiter; }
        void await_resume() const noexcept { }
    };
    const QDeadlineTimer deadline(kFirstMediaLimit);
    m_firstMediaTimer.start(kFirstMediaLimit);
    // The loop leaves as soon as any reason to stop waiting holds. Each wake-up only triggers this
    // re-check, so a spurious one costs a single pass.
    while (self && !m_releasing && started && m_recording.get() == started && m_recordedMicroseconds <= 0
        && started->state() == QProcess::Running && !deadline.hasExpired()) {
        co_await ProgressWait { this };
    }
    if (!self || m_releasing) {
        throw CameraException(QStringLiteral("videoRecordingFailed"), QStringLiteral("the camera was released"));
    }
    m_firstMediaTimer.stop();
    if (!started || m_recording.get() != started) {
        // Disposed meanwhile.
        throw CameraException(QStringLiteral("videoRecordingFailed"), QStringLiteral("the camera was released"));
    }
    // Reached when FFmpeg ended, or stopped running, or the 60 s passed without media.
    if (m_recordedMicroseconds <= 0) {
        auto failed = std::move(m_recording);
        // Moved out of the members so that isRecordingVideo and a later start see no recording.
        // The lock is released only when this coroutine ends, after the file is deleted.
        const auto failedLock = std::move(m_recordingLock);
        failed->disconnect(this);
        failed->kill();
        co_await qCoro(*failed).waitForFinished(kStopLimit);
        QFile::remove(path);
        throw CameraException(QStringLiteral("videoRecordingFailed"), QStringLiteral("FFmpeg wrote no media"));
    }
    m_recordingStarted = true;
    emit valueChanged();
}

void SyntheticCameraController::readRecordingProgress()
{
    // The sender is the recording process whose output is ready.
    auto* process = qobject_cast<QProcess*>(sender());
    if (!process) {
        return;
    }
    m_progressBytes += process->readAllStandardOutput();
    qsizetype lineEnd = 0;
    // A line split across two reads stays in m_progressBytes until its newline arrives.
    while ((lineEnd = m_progressBytes.indexOf('\n')) >= 0) {
        const QByteArray line = m_progressBytes.left(lineEnd).trimmed();
        m_progressBytes.remove(0, lineEnd + 1);
        static const QByteArray key = QByteArrayLiteral("out_time_us=");
        if (line.startsWith(key)) {
            bool ok = false;
            const qint64 value = line.mid(key.size()).toLongLong(&ok);
            // Before any output FFmpeg may report a non-number, which fails toLongLong and is
            // ignored. "out_time_us=100000" sets 100000, a tenth of a second, and smaller values
            // never lower it.
            if (ok && value > m_recordedMicroseconds) {
                m_recordedMicroseconds = value;
            }
        }
    }
    // The start is woken after every read, even with no new time, and simply re-checks its loop.
    wakeProgressWaiter();
}

void SyntheticCameraController::wakeProgressWaiter()
{
    // The handle is cleared before resuming, so a wake-up from within the resumed start cannot
    // resume it a second time.
    if (auto waiter = std::exchange(m_progressWaiter, {})) {
        waiter.resume();
    }
}

QCoro::Task<QString> SyntheticCameraController::stopVideoRecording()
{
    if (!isRecordingVideo()) {
        throw CameraException(QStringLiteral("No video is recording"),
            QStringLiteral("stopVideoRecording was called when no video is recording."));
    }
    // The members are emptied before any suspension, so isRecordingVideo turns false at once and a
    // second stop throws.
    auto recording = std::move(m_recording);
    const auto lock = std::move(m_recordingLock);
    m_recordingStarted = false;
    const QString path = m_recordingPath;
    emit valueChanged();
    recording->write("q");
    recording->closeWriteChannel();
    const bool finished = co_await qCoro(*recording).waitForFinished(kStopLimit);
    if (!finished) {
        // After 20 s without finishing, FFmpeg is killed and given up to 20 s more.
        recording->kill();
        co_await qCoro(*recording).waitForFinished(kStopLimit);
    }
    // Success of the process is not enough: the file must be one that plays.
    if (!finished || recording->exitStatus() != QProcess::NormalExit || recording->exitCode() != 0
        || !RecordingFileCheck::plays(path)) {
        QFile::remove(path);
        throw CameraException(QStringLiteral("videoRecordingFailed"), QStringLiteral("the recording did not finish"));
    }
    co_return path;
}

// A blocking stop for when awaiting is not possible. It tests only m_recording, so it also acts
// while a start still waits for media. It keeps any file that holds media, even one that does not
// play.
QString SyntheticCameraController::stopVideoRecordingNow()
{
    if (!m_recording) {
        return {};
    }
    auto recording = std::move(m_recording);
    const auto lock = std::move(m_recordingLock);
    m_recordingStarted = false;
    const QString path = m_recordingPath;
    // Disconnecting keeps the finished signal and progress reads from reaching this controller
    // while it waits synchronously.
    recording->disconnect(this);
    recording->write("q");
    recording->closeWriteChannel();
    // 20 s in milliseconds, for the blocking QProcess call: 20000.
    const int limit = int(std::chrono::milliseconds(kStopLimit).count());
    if (!recording->waitForFinished(limit)) {
        recording->kill();
        recording->waitForFinished(limit);
    }
    emit valueChanged();
    if (!RecordingFileCheck::holdsMedia(path)) {
        QFile::remove(path);
        return {};
    }
    // The torn last fragment is cut off, so the returned file plays to its end.
    RecordingLeftovers::cutTornFragment(path);
    return path;
}

QCoro::Task<void> SyntheticCameraController::setFlashMode(FlashMode mode)
{
    if (!m_initialized) {
        throw CameraException(QStringLiteral("Uninitialized CameraController"),
            QStringLiteral("setFlashMode() was called on an uninitialized CameraController."));
    }
    // Only the back camera has a torch. Turning the torch off is accepted on either camera.
    if (mode == FlashMode::torch && m_description.lensDirection != CameraLensDirection::back) {
        throw CameraException(QStringLiteral("setFlashModeFailed"), QStringLiteral("this camera has no torch"));
    }
    m_torch = mode == FlashMode::torch;
    emit valueChanged();
    co_return;
}

} // namespace vandrel::platform
