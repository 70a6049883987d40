#pragma once

#include "app/trim_editor/ffmpeg_statistics.h"
#include "app/trim_editor/media_session.h"

#include <QCoroTask>
#include <QStringList>

#include <functional>
#include <memory>

namespace vandrel::trim_editor {

// The trim editor's FFmpeg runs, one processor per process, shared by every editor page.
class MediaProcessor {
public:
    using RunId = quint64;
    using Completion = std::function<void(MediaSession)>;
    using StatisticsCallback = std::function<void(FFmpegStatistics)>;

    virtual ~MediaProcessor() = default;

    // Starts FFmpeg with the argument list (never through a shell) and completes as soon as the
    // process has started; the completion follows from the event loop when it has ended. Without
    // FFmpeg nothing starts and the completion gets return code 1.
    virtual QCoro::Task<RunId> executeAsync(QStringList arguments, Completion onComplete, StatisticsCallback statistics)
        = 0;
    // Stops every running process; each ends as cancelled. A cancel while nothing runs marks the
    // next run that ends as cancelled.
    virtual void cancel() = 0;
    // Stops one run without touching the others, for an editor that closes: its completion
    // reports it as cancelled.
    virtual void kill(RunId run) = 0;
    virtual bool isRunning(RunId run) const = 0;
    // Runs ffprobe with the argument list and returns its standard output; empty when it failed
    // or there is no ffprobe.
    virtual QCoro::Task<QByteArray> probe(QStringList arguments)
    {
        Q_UNUSED(arguments)
        co_return QByteArray();
    }

    // Created at first use.
    static MediaProcessor& instance();
    // Tests point the process-wide processor at FFmpeg of their own.
    static void setInstance(std::shared_ptr<MediaProcessor> processor);
};

} // namespace vandrel::trim_editor
