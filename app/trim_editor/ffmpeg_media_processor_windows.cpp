#include "app/trim_editor/ffmpeg_media_processor_windows.h"

#include "app/services/media/ffmpeg_runner.h"
#include "app/services/media/ffmpeg_setup.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

namespace vandrel::trim_editor {

namespace {

Q_LOGGING_CATEGORY(lcTrimMedia, "vandrel.trim_editor.media")

std::shared_ptr<MediaProcessor>& sharedInstance()
{
    static std::shared_ptr<MediaProcessor> processor;
    return processor;
}

// For the debug output only: what the run would look like typed into a shell.
QString commandText(const QStringList& arguments)
{
    QStringList quoted;
    for (const auto& argument : arguments) {
        quoted << (argument.contains(QLatin1Char(' ')) ? QLatin1Char('"') + argument + QLatin1Char('"') : argument);
    }
    return quoted.join(QLatin1Char(' '));
}

} // namespace

MediaProcessor& MediaProcessor::instance()
{
    auto& processor = sharedInstance();
    if (!processor) {
        processor = std::make_shared<FFmpegMediaProcessorWindows>();
    }
    return *processor;
}

void MediaProcessor::setInstance(std::shared_ptr<MediaProcessor> processor)
{
    sharedInstance() = std::move(processor);
}

FFmpegMediaProcessorWindows::FFmpegMediaProcessorWindows(services::FFmpegLocation location)
    : m_setup(std::make_unique<services::FFmpegSetup>(std::move(location)))
{
}

FFmpegMediaProcessorWindows::~FFmpegMediaProcessorWindows()
{
    // Runners are children of this object: destroying them kills what still runs.
    m_running.clear();
}

QCoro::Task<MediaProcessor::RunId> FFmpegMediaProcessorWindows::executeAsync(
    QStringList arguments, Completion onComplete, StatisticsCallback statistics)
{
    const RunId id = ++m_nextId;
    QPointer<FFmpegMediaProcessorWindows> self(this);
    const bool ready = co_await m_setup->wait();
    if (!self) {
        co_return id;
    }
    if (!ready) {
        // Reported from the event loop like every other ending.
        QTimer::singleShot(0, this, [onComplete] { onComplete(MediaSession { 1 }); });
        co_return id;
    }
    qCDebug(lcTrimMedia).noquote() << "ffmpeg" << commandText(arguments);
    auto* runner = new services::FFmpegRunner(m_setup->location().ffmpegPath(), arguments, this);
    if (statistics) {
        runner->setStatisticsLineCallback([statistics](QStringView line) {
            const auto frame = services::FFmpegRunner::statisticsFrame(line);
            const auto time = services::FFmpegRunner::statisticsTime(line);
            statistics(FFmpegStatistics { frame.value_or(0), time.value_or(0) });
        });
    }
    m_running.insert(id, runner);
    if (m_cancelled) {
        // Cancelled while FFmpeg was still being set up: it would end as cancelled anyway.
        runner->cancel();
    }
    // Starts the process now and finishes later; nobody awaits it.
    runToEnd(runner, id, std::move(onComplete));
    co_return id;
}

QCoro::Task<void> FFmpegMediaProcessorWindows::runToEnd(services::FFmpegRunner* runner, RunId id, Completion onComplete)
{
    QPointer<services::FFmpegRunner> guard(runner);
    const auto result = co_await runner->run();
    if (!guard) {
        co_return;
    }
    m_running.remove(id);
    runner->deleteLater();
    int code = result.exitCode;
    if (m_cancelled || result.cancelled) {
        code = MediaSession::kCancelled;
    } else if (!result.started || result.crashed || code == MediaSession::kCancelled) {
        // FFmpeg also ends with 255 when something else stops it; only our own cancel is a cancel.
        code = 1;
    }
    if (m_cancelled && m_running.isEmpty()) {
        m_cancelled = false;
    }
    onComplete(MediaSession { code });
}

QCoro::Task<QByteArray> FFmpegMediaProcessorWindows::probe(QStringList arguments)
{
    QPointer<FFmpegMediaProcessorWindows> self(this);
    const bool ready = co_await m_setup->wait();
    if (!self || !ready) {
        co_return QByteArray();
    }
    // Short enough to be left to finish when the editor cancels: the run after it ends as cancelled.
    services::FFmpegRunner runner(m_setup->location().ffprobePath(), arguments);
    const auto result = co_await runner.run();
    co_return result.succeeded() ? result.standardOutput : QByteArray();
}

void FFmpegMediaProcessorWindows::cancel()
{
    m_cancelled = true;
    const auto runners = m_running.values();
    for (auto* runner : runners) {
        runner->cancel();
    }
}

void FFmpegMediaProcessorWindows::kill(RunId run)
{
    if (auto* runner = m_running.value(run)) {
        runner->cancel();
    }
}

bool FFmpegMediaProcessorWindows::isRunning(RunId run) const
{
    return m_running.contains(run);
}

} // namespace vandrel::trim_editor
