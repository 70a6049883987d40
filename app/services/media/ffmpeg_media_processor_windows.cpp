#include "app/services/media/ffmpeg_media_processor_windows.h"

#include "app/services/media/ffmpeg_runner.h"
#include "app/services/media/ffmpeg_setup.h"
#include "app/services/model/json_fields.h"
#include "app/services/utility/path_utils.h"
#include "platform/core/cancel_token.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTimer>
#include <QUuid>

#include <cmath>

namespace vandrel::services {

namespace {

Q_LOGGING_CATEGORY(lcMediaProcessor, "vandrel.media")

// A path that FFmpeg cannot mistake for an option ("-...") or a protocol ("concat:...").
QString inputPath(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

std::optional<double> durationOf(const QByteArray& output)
{
    const auto json = Json::parse(output.constData(), output.constData() + output.size(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return std::nullopt;
    }
    const auto format = json.find("format");
    if (format == json.end() || !format->is_object()) {
        return std::nullopt;
    }
    const auto duration = format->find("duration");
    if (duration == format->end() || !duration->is_string()) {
        return std::nullopt;
    }
    bool ok = false;
    const auto seconds = QString::fromStdString(duration->get<std::string>()).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0) {
        return std::nullopt;
    }
    return seconds;
}

// Waits for the set-up; false when the operation ends here, after reporting a missing FFmpeg
// unless it was cancelled meanwhile.
QCoro::Task<bool> proceedAfterSetup(
    QPointer<FFmpegSetup> setup, const MediaProcessor::FailureCallback& onFailure, platform::CancelTokenPtr operation)
{
    if (!setup || operation->isCancelled()) {
        co_return false;
    }
    const auto ready = co_await setup->wait();
    if (operation->isCancelled()) {
        co_return false;
    }
    if (!ready) {
        onFailure(QString::fromLatin1(FFmpegMediaProcessorWindows::kMissingFFmpeg));
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> runProbe(QPointer<FFmpegSetup> setup, QString videoPath, std::function<void(double)> onSuccess,
    MediaProcessor::FailureCallback onFailure, platform::CancelTokenPtr operation)
{
    try {
        if (!co_await proceedAfterSetup(setup, onFailure, operation)) {
            co_return;
        }
        const QStringList arguments { "-v", "quiet", "-print_format", "json", "-show_format", "-show_streams",
            "-show_chapters", inputPath(videoPath) };
        FFmpegRunner runner(setup->location().ffprobePath(), arguments);
        // Cancelling a probe only drops its result: ffprobe is short and is left to finish.
        const auto result = co_await runner.run();
        if (operation->isCancelled()) {
            co_return;
        }
        const auto seconds = result.succeeded() && !result.standardOutput.trimmed().isEmpty()
            ? durationOf(result.standardOutput)
            : std::nullopt;
        if (seconds) {
            onSuccess(*seconds);
        } else {
            onFailure(std::nullopt);
        }
    } catch (const std::exception& error) {
        qCWarning(lcMediaProcessor) << "probe ended with an exception:" << error.what();
    }
}

QCoro::Task<void> runTranscode(QPointer<FFmpegSetup> setup, QString videoPath, double duration,
    std::function<void(double)> onProgress, std::function<void(QString)> onSuccess,
    MediaProcessor::FailureCallback onFailure, platform::CancelTokenPtr operation)
{
    try {
        if (!co_await proceedAfterSetup(setup, onFailure, operation)) {
            co_return;
        }
        QString output;
        try {
            output = QDir(PathUtils::getTempDirectory())
                         .filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".mp4"));
        } catch (const std::exception& error) {
            qCWarning(lcMediaProcessor) << "no temporary folder for the transcode:" << error.what();
            onFailure(std::nullopt);
            co_return;
        }
        // Left to itself FFmpeg gives an MP4 a constant rate, its guess at the input's, and repeats or
        // drops frames to fill it wherever an edit left the frames unevenly spaced. Each frame keeps
        // its own time instead, counted in the input's time base so that no two round onto one tick.
        const QStringList arguments { "-i", inputPath(videoPath), "-y", "-c:v", "libx264", "-c:a", "aac", "-preset",
            "ultrafast", "-crf", "23", "-fps_mode", "passthrough", "-enc_time_base:v", "-1", output };
        FFmpegRunner runner(setup->location().ffmpegPath(), arguments);
        runner.setStatisticsCallback([operation, duration, onProgress](qint64 milliseconds) {
            if (operation->isCancelled()) {
                return;
            }
            const double fraction = std::min(static_cast<double>(milliseconds) / 1000.0 / duration, 1.0);
            // Before the first frame FFmpeg may print a negative time; a duration of zero gives no fraction.
            if (std::isnan(fraction)) {
                return;
            }
            onProgress(std::max(fraction, 0.0));
        });
        operation->attach([&runner] { runner.cancel(); });
        // However the run ends, a later cancel must not reach the runner once it is gone.
        const auto detach = qScopeGuard([&operation] { operation->detach(); });
        const auto result = co_await runner.run();
        // A copy that was stopped or failed is no task's: nobody else would ever delete it.
        if (operation->isCancelled()) {
            QFile::remove(output);
            co_return;
        }
        if (result.succeeded() && QFileInfo::exists(output)) {
            onSuccess(output);
        } else {
            QFile::remove(output);
            onFailure(std::nullopt);
        }
    } catch (const std::exception& error) {
        qCWarning(lcMediaProcessor) << "transcode ended with an exception:" << error.what();
    }
}

} // namespace

FFmpegMediaProcessorWindows::FFmpegMediaProcessorWindows(FFmpegLocation location)
    : m_setup(std::make_unique<FFmpegSetup>(std::move(location)))
{
}

FFmpegMediaProcessorWindows::~FFmpegMediaProcessorWindows() = default;

CancelAction FFmpegMediaProcessorWindows::probeDuration(
    QString videoPath, std::function<void(double)> onSuccess, FailureCallback onFailure)
{
    auto operation = std::make_shared<platform::CancelToken>();
    QPointer<FFmpegSetup> setup = m_setup.get();
    // Started from the event loop, so that no callback can run inside this call.
    QTimer::singleShot(0, m_setup.get(), [=] { runProbe(setup, videoPath, onSuccess, onFailure, operation); });
    return platform::CancelToken::actionFor(operation);
}

CancelAction FFmpegMediaProcessorWindows::transcodeVideo(QString videoPath, double durationSeconds,
    std::function<void(double)> onProgress, std::function<void(QString)> onSuccess, FailureCallback onFailure)
{
    auto operation = std::make_shared<platform::CancelToken>();
    QPointer<FFmpegSetup> setup = m_setup.get();
    QTimer::singleShot(0, m_setup.get(),
        [=] { runTranscode(setup, videoPath, durationSeconds, onProgress, onSuccess, onFailure, operation); });
    return platform::CancelToken::actionFor(operation);
}

} // namespace vandrel::services
