#pragma once

#include "app/services/logger/cloud_logger_error_type.h"
#include "app/services/media/media_processor.h"
#include "app/services/upload/task_executor.h"
#include "app/services/upload/upload_task.h"
#include "platform/core/listener_list.h"

#include <QCoroTask>

#include <map>
#include <memory>

namespace vandrel::services {

class AuthHandler;
class CloudFilestore;
class CloudLogger;
class ProfileRepository;
class TaskRepository;
class WorkflowApi;

// Runs, for the first unfinished task, the one step it still lacks (probe, transcode, upload,
// create workflow), stores the result in the queue, and moves on until nothing is left.
//
// Every step carries the number of the run it belongs to; a result of an earlier run (a step
// stopped by the user, or one that answered inside its own start call) is never allowed to move
// the executor on or to replace the current step's cancel action.
class ManualTaskExecutor : public TaskExecutor {
public:
    // What the workflow request says about the uploading machine.
    struct UploadDevice {
        QString hardware;
        QString osVersion;
        QString appVersion;
    };
    using DeviceSource = std::function<UploadDevice()>;

    static constexpr int kUserCancelCode = 330;
    static const QString kUserCancelMessage;
    static constexpr int kProbeDurationCode = 331;
    static const QString kProbeDurationMessage;
    static constexpr int kTranscodeVideoCode = 332;
    static const QString kTranscodeVideoMessage;
    static constexpr int kUploadVideoCode = 333;
    static const QString kUploadVideoMessage;
    static constexpr int kCreateWorkflowCode = 334;
    static const QString kCreateWorkflowMessage;

    ManualTaskExecutor(std::shared_ptr<AuthHandler> authHandler, std::shared_ptr<CloudFilestore> cloudFilestore,
        std::shared_ptr<CloudLogger> cloudLogger, std::shared_ptr<MediaProcessor> mediaProcessor,
        std::shared_ptr<ProfileRepository> profileRepository, std::shared_ptr<TaskRepository> taskRepository,
        std::shared_ptr<WorkflowApi> workflowApi, DeviceSource device = {});
    ~ManualTaskExecutor() override;

    TaskExecutorStatus status() const override { return m_status; }
    void start() override;
    void stop() override;
    void processOver() override;
    void updateProgress(double value) override;
    std::optional<RunningProcess> getRunningProcess() const override;
    ListenerId addListener(Listener listener) override;
    void removeListener(ListenerId id) override;

    std::shared_ptr<UploadTask> currentTask() const { return m_task; }
    std::optional<double> progress() const { return m_progress; }
    std::optional<TaskExecutorProcess> step() const { return m_step; }

    // The task as the debug log shows it: its JSON form with the secrets of addresses masked.
    static QString redactedFieldMap(const UploadTask& task);

    static UploadDevice platformDevice();

private:
    // Returns memory freed during the run to the system once the queue has run out.
    static void releaseFreedMemory();
    void goTo(std::shared_ptr<UploadTask> task);
    void notify();
    bool isCurrent(quint64 run) const;
    // After a step's result is stored: moves on only when that step is still the current one.
    void stepOver(quint64 run);
    // Stores a step's result, then moves on unless the executor went away meanwhile.
    QCoro::Task<void> storeResult(quint64 run, QCoro::Task<void> store, const char* what);
    void setCancel(quint64 run, CancelAction cancel);

    void probeDuration(quint64 run);
    void transcodeVideo(quint64 run);
    // The start of a step that calls the service: signed in (else the failure is stored), a fresh
    // token, and still the current run. The step's cancel token, or none when the step ends here.
    QCoro::Task<platform::CancelTokenPtr> beginServiceStep(quint64 run, int code, QString message);
    QCoro::Task<void> uploadVideo(quint64 run);
    QCoro::Task<void> createWorkflow(quint64 run);
    // A run that comes to a task whose workflow request is still out waits for that answer.
    void awaitWorkflowRequest(quint64 run, const QString& id);
    void settleWorkflowRequest(const QString& id);
    QCoro::Task<void> storeFailure(quint64 run, QString id, int code, QString message,
        std::optional<CloudLoggerErrorType> reportType = std::nullopt, std::optional<QString> report = std::nullopt);

    std::shared_ptr<AuthHandler> m_authHandler;
    std::shared_ptr<CloudFilestore> m_cloudFilestore;
    std::shared_ptr<CloudLogger> m_cloudLogger;
    std::shared_ptr<MediaProcessor> m_mediaProcessor;
    std::shared_ptr<ProfileRepository> m_profileRepository;
    std::shared_ptr<TaskRepository> m_taskRepository;
    std::shared_ptr<WorkflowApi> m_workflowApi;
    DeviceSource m_device;

    TaskExecutorStatus m_status = TaskExecutorStatus::idle;
    std::shared_ptr<UploadTask> m_task;
    std::optional<double> m_progress;
    std::optional<TaskExecutorProcess> m_step;
    CancelAction m_cancel;
    // Bumped by every step start and by stop.
    quint64 m_run = 0;
    platform::ListenerList<> m_listeners;
    // Tasks whose workflow request is out, with the steps waiting for its answer to be stored.
    std::map<QString, std::vector<std::function<void()>>> m_workflowRequests;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vandrel::services
