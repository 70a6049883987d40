/*
 * Runs one program through a QProcess and gathers how it ended into m_result, which the process's
 * signal handlers fill in piece by piece. run() starts the process and waits for ended, which
 * end() emits when the process finishes or fails to start. Standard error is buffered, cut into
 * lines and parsed by statisticsTime before reaching the callbacks. cancel() flags the result
 * before killing, so callbacks stop and the run never counts as succeeded.
 */
#include "app/services/media/ffmpeg_runner.h"

#include "platform/plugins/child_process/child_process.h"

#include <QCoroSignal>
#include <QRegularExpression>

namespace vandrel::services {

namespace {

// A line without a break this long is not a statistics line; dropping it keeps memory bounded.
constexpr qsizetype kMaxLine = 64 * 1024;

} // namespace

FFmpegRunner::FFmpegRunner(QString program, QStringList arguments, QObject* parent)
    : QObject(parent)
    , m_arguments(std::move(arguments))
    , m_program(std::move(program))
{
    // Kept apart so that standard output holds only what the program writes there, such as
    // ffprobe's JSON, while the statistics on standard error are parsed on their own.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // FFmpeg reads key presses from its input; it gets none.
    m_process.setStandardInputFile(QProcess::nullDevice());
    connect(&m_process, &QProcess::readyReadStandardOutput, this,
        [this] { m_result.standardOutput += m_process.readAllStandardOutput(); });
    connect(&m_process, &QProcess::readyReadStandardError, this, [this] { readStandardError(false); });
    connect(&m_process, &QProcess::started, this, [this] { m_result.started = true; });
    // Data still buffered is read before the exit code is stored, and the last unbroken error line
    // is flushed, so nothing written just before the exit is lost.
    connect(&m_process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        m_result.standardOutput += m_process.readAllStandardOutput();
        readStandardError(true);
        m_result.exitCode = exitCode;
        m_result.crashed = status == QProcess::CrashExit;
        end();
    });
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A crash is followed by finished(); a start that failed is not.
        if (error == QProcess::FailedToStart) {
            end();
        }
    });
}

FFmpegRunner::~FFmpegRunner()
{
    if (m_process.state() != QProcess::NotRunning) {
        // Disconnected first, so that the finished handler neither writes the result nor emits
        // ended while the runner is being destroyed; the wait is bounded to five seconds.
        m_process.disconnect(this);
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void FFmpegRunner::setStatisticsCallback(std::function<void(qint64)> callback)
{
    m_statistics = std::move(callback);
}

void FFmpegRunner::setStatisticsLineCallback(std::function<void(QStringView)> callback)
{
    m_statisticsLine = std::move(callback);
}

QCoro::Task<FFmpegRunResult> FFmpegRunner::run()
{
    // A runner cancelled before run() never starts its program: the result has started false and
    // cancelled true, so succeeded() is false.
    if (!m_result.cancelled) {
        platform::startChildProcess(m_process, m_program, m_arguments, QIODevice::ReadOnly);
    } else {
        m_ended = true;
    }
    // When end() has already run, ended is in the past and awaiting it would never resume.
    if (!m_ended) {
        co_await qCoro(this, &FFmpegRunner::ended);
    }
    co_return m_result;
}

void FFmpegRunner::cancel()
{
    m_result.cancelled = true;
    if (m_process.state() != QProcess::NotRunning) {
        // Waited for, so that an owner that goes away leaves no FFmpeg behind, not even one that
        // has died and is not reaped yet; run() still finishes from the event loop.
        m_process.kill();
        m_process.waitForFinished();
    }
}

void FFmpegRunner::end()
{
    if (!m_ended) {
        m_ended = true;
        Q_EMIT ended();
    }
}

void FFmpegRunner::readStandardError(bool flush)
{
    // Error output arrives in arbitrary chunks; the bytes up to each carriage return or line feed
    // form a line, and the rest waits for the next chunk. With "frame=1 time=00:00:01.00" followed
    // by a carriage return and "fra", the first 24 bytes make a line and "fra" is kept.
    m_errorLine += m_process.readAllStandardError();
    qsizetype start = 0;
    for (qsizetype i = 0; i < m_errorLine.size(); ++i) {
        const char c = m_errorLine.at(i);
        if (c != '\r' && c != '\n') {
            continue;
        }
        const auto line = QString::fromUtf8(m_errorLine.constData() + start, i - start);
        start = i + 1;
        if (const auto time = statisticsTime(line); time && m_statistics && !m_result.cancelled) {
            m_statistics(*time);
        }
        if (m_statisticsLine && !m_result.cancelled && line.startsWith(QLatin1String("frame"))) {
            m_statisticsLine(line);
        }
    }
    m_errorLine.remove(0, start);
    // At the end of output the remainder is a final line without a break and is parsed too; a
    // remainder grown past kMaxLine is dropped unparsed.
    if (flush || m_errorLine.size() > kMaxLine) {
        if (flush) {
            const auto line = QString::fromUtf8(m_errorLine);
            if (const auto time = statisticsTime(line); time && m_statistics && !m_result.cancelled) {
                m_statistics(*time);
            }
            if (m_statisticsLine && !m_result.cancelled && line.startsWith(QLatin1String("frame"))) {
                m_statisticsLine(line);
            }
        }
        m_errorLine.clear();
    }
}

std::optional<qint64> FFmpegRunner::statisticsTime(QStringView line)
{
    if (!line.startsWith(QLatin1String("frame"))) {
        return std::nullopt;
    }
    static const QRegularExpression timeField(QStringLiteral(R"(time=\s*(-?)(\d+):(\d{2}):(\d{2})(?:\.(\d+))?)"));
    const auto match = timeField.match(line);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    // For "time=00:01:02.50": (0*60+1)*60+2 is 62 seconds, 62000 ms, plus 0.50*1000 rounded, 500,
    // giving 62500; a leading minus gives -62500, and "time=N/A" does not match.
    const qint64 hours = match.capturedView(2).toLongLong();
    const qint64 minutes = match.capturedView(3).toLongLong();
    const qint64 seconds = match.capturedView(4).toLongLong();
    // Hundredths as FFmpeg prints them; any number of digits is read as a decimal fraction.
    const auto fraction = match.capturedView(5);
    qint64 millis = 0;
    if (!fraction.isEmpty()) {
        millis = static_cast<qint64>(QStringLiteral("0.%1").arg(fraction).toDouble() * 1000.0 + 0.5);
    }
    const qint64 total = ((hours * 60 + minutes) * 60 + seconds) * 1000 + millis;
    return match.capturedView(1).isEmpty() ? total : -total;
}

std::optional<qint64> FFmpegRunner::statisticsFrame(QStringView line)
{
    if (!line.startsWith(QLatin1String("frame"))) {
        return std::nullopt;
    }
    // Anchored at the line's start and needing digits, so "frame=N/A" gives null.
    static const QRegularExpression frameField(QStringLiteral(R"(^frame=\s*(\d+))"));
    const auto match = frameField.match(line);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return match.capturedView(1).toLongLong();
}

} // namespace vandrel::services
