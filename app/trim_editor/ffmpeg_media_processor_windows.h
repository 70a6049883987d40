/*
 * Declares the Windows MediaProcessor, which sends every run and probe through one owned
 * FFmpegSetup that it awaits first. Started runs are tracked by id in a table until their runner
 * reports the end. A single cancel flag, shared by all runs, decides how each ending is reported.
 */
#pragma once

#include "app/services/media/ffmpeg_location.h"
#include "app/trim_editor/media_processor.h"

#include <QHash>
#include <QObject>

#include <memory>

namespace vandrel::services {
class FFmpegRunner;
class FFmpegSetup;
} // namespace vandrel::services

namespace vandrel::trim_editor {

// Runs the trim editor's FFmpeg commands as child processes after its own FFmpeg set-up.
class FFmpegMediaProcessorWindows : public QObject, public MediaProcessor {
    Q_OBJECT
public:
    explicit FFmpegMediaProcessorWindows(services::FFmpegLocation location = services::FFmpegLocation::standard());
    ~FFmpegMediaProcessorWindows() override;

    QCoro::Task<RunId> executeAsync(
        QStringList arguments, Completion onComplete, StatisticsCallback statistics) override;
    void cancel() override;
    void kill(RunId run) override;
    bool isRunning(RunId run) const override;
    QCoro::Task<QByteArray> probe(QStringList arguments) override;

    services::FFmpegSetup& setup() const { return *m_setup; }

private:
    QCoro::Task<void> runToEnd(services::FFmpegRunner* runner, RunId id, Completion onComplete);

    std::unique_ptr<services::FFmpegSetup> m_setup;
    // Runners are children of this object. runToEnd removes each entry when its run ends, so kill
    // and isRunning only see runs still under way.
    QHash<RunId, services::FFmpegRunner*> m_running;
    RunId m_nextId = 0;
    // Set by cancel(). Cleared when the last tracked run ends, so a cancel with nothing running
    // still stays set and marks the next ending run as cancelled.
    bool m_cancelled = false;
};

} // namespace vandrel::trim_editor
