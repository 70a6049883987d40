#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QProcess>
#include <QStringList>

#include <functional>
#include <optional>

namespace vandrel::services {

// How an FFmpeg program ended.
struct FFmpegRunResult {
    bool started = false;
    bool crashed = false;
    bool cancelled = false;
    int exitCode = -1;
    QByteArray standardOutput;

    // Only a normal exit with code 0 counts; a crash, a kill or a program that never ran does not.
    bool succeeded() const { return started && !crashed && !cancelled && exitCode == 0; }
};

// Runs one FFmpeg program (ffmpeg or ffprobe) with an argument list, never through a shell. It owns
// its process: standard output is collected, standard error is split into lines at carriage
// returns and line feeds, and the output time of each statistics line ("frame=... time=...")
// goes to the statistics callback. Destroying the runner kills a process that still runs, and the
// process ends with the program when the program is killed.
class FFmpegRunner : public QObject {
    Q_OBJECT
public:
    FFmpegRunner(QString program, QStringList arguments, QObject* parent = nullptr);
    ~FFmpegRunner() override;

    // Called from the event loop with the elapsed output time in milliseconds.
    void setStatisticsCallback(std::function<void(qint64 milliseconds)> callback);
    // Called from the event loop with every statistics line as FFmpeg printed it, for callers that
    // show more of it than the output time (the frame number).
    void setStatisticsLineCallback(std::function<void(QStringView line)> callback);

    // Starts the program and finishes when it has ended or could not be started. Once per runner.
    QCoro::Task<FFmpegRunResult> run();
    // Kills the process and waits for it to end; run() then finishes as cancelled, from the event
    // loop.
    void cancel();

    // The output time of a statistics line in milliseconds; null for any other line, or when the
    // time is not known yet ("N/A").
    static std::optional<qint64> statisticsTime(QStringView line);
    // The frame number of a statistics line; null for any other line.
    static std::optional<qint64> statisticsFrame(QStringView line);

Q_SIGNALS:
    void ended();

private:
    void readStandardError(bool flush);
    void end();

    QProcess m_process;
    QStringList m_arguments;
    QString m_program;
    std::function<void(qint64)> m_statistics;
    std::function<void(QStringView)> m_statisticsLine;
    QByteArray m_errorLine;
    FFmpegRunResult m_result;
    bool m_ended = false;
};

} // namespace vandrel::services
