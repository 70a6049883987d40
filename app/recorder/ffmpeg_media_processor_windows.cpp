/*
 * Runs FFmpeg for the recorder. Each call waits for this instance's set-up, then runs one process
 * under a single-shot time limit and reduces the outcome to a MediaSession return code.
 */
#include "app/recorder/ffmpeg_media_processor_windows.h"

#include "app/services/media/ffmpeg_runner.h"
#include "app/services/media/ffmpeg_setup.h"

#include <QTimer>

namespace vandrel::recorder {

FFmpegMediaProcessorWindows::FFmpegMediaProcessorWindows(
    services::FFmpegLocation location, std::chrono::milliseconds runLimit)
    : m_setup(std::make_unique<services::FFmpegSetup>(std::move(location)))
    , m_runLimit(runLimit)
{
}

FFmpegMediaProcessorWindows::~FFmpegMediaProcessorWindows() = default;

QCoro::Task<MediaSession> FFmpegMediaProcessorWindows::executeArguments(QStringList arguments)
{
    // If the set-up fails, no process is started and the session carries code 1 with
    // kMissingFFmpeg.
    if (!co_await m_setup->wait()) {
        co_return MediaSession(1, QString::fromLatin1(kMissingFFmpeg));
    }
    services::FFmpegRunner runner(m_setup->location().ffmpegPath(), arguments);
    // The timer lives in the coroutine frame, so it is destroyed when the call returns and cannot
    // fire after the run.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &runner, &services::FFmpegRunner::cancel);
    limit.start(m_runLimit);
    const auto result = co_await runner.run();
    // Checked first, so a run killed by the time limit reports kCancelled rather than a crash.
    if (result.cancelled) {
        co_return MediaSession(kCancelled, std::nullopt);
    }
    // A process that never started is a failure with code 1 and no message.
    if (!result.started) {
        co_return MediaSession(1, std::nullopt);
    }
    if (result.crashed) {
        // A crash is a failure even when the killed process left an exit code of 0 or 255.
        co_return MediaSession(1, std::nullopt);
    }
    co_return MediaSession(result.exitCode, std::nullopt);
}

} // namespace vandrel::recorder
