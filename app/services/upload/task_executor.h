#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace vandrel::services {

enum class TaskExecutorStatus { idle, running };
enum class TaskExecutorProcess { probeDuration, transcodeVideo, uploadVideo, createWorkflow };

QString taskExecutorProcessName(TaskExecutorProcess process);

// What the executor is doing right now, for the task list.
struct RunningProcess {
    QString taskId;
    double progress = 0;
    TaskExecutorProcess step = TaskExecutorProcess::probeDuration;
};

// Turns queued upload tasks into workflows, one task and one step at a time, until nothing is
// left or it is stopped. Only an explicit start sets it going.
class TaskExecutor {
public:
    using Listener = std::function<void()>;
    using ListenerId = int;

    virtual ~TaskExecutor() = default;

    virtual TaskExecutorStatus status() const = 0;
    // Only when idle: goes to the first unfinished task, if any.
    virtual void start() = 0;
    // Only when running: goes idle and notifies, then cancels the running step.
    virtual void stop() = 0;
    // After a step's result is stored: the next unfinished task, or idle when none is left.
    virtual void processOver() = 0;
    // 0 to 100; anything else (NaN too) is ignored.
    virtual void updateProgress(double value) = 0;
    virtual std::optional<RunningProcess> getRunningProcess() const = 0;

    virtual ListenerId addListener(Listener listener) = 0;
    virtual void removeListener(ListenerId id) = 0;
};

} // namespace vandrel::services
