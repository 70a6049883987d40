#pragma once

#include "app/services/upload/upload_task.h"

#include <QCoroTask>
#include <QList>

#include <functional>
#include <memory>

namespace vandrel::services {

// The persistent upload queue. Tasks are kept in insertion order and looked up by id (first
// match); an operation on an id that no task has changes nothing (removeTask still clears the
// temporary folder when the queue is empty). Each change is saved and then announced to every
// listener in registration order. A failed save is reported but never thrown: the change stays
// in memory and the listeners are still called.
class TaskRepository {
public:
    using Listener = std::function<void()>;
    using ListenerId = int;

    virtual ~TaskRepository() = default;

    // Loads the stored queue once; always true.
    virtual QCoro::Task<bool> initialize() = 0;
    // The queue as it is now; the tasks are changed in place, so a held pointer sees every update.
    virtual const QList<std::shared_ptr<UploadTask>>& tasks() const = 0;
    virtual QCoro::Task<void> addTasks(QList<UploadTask> tasks) = 0;
    // The first task that has neither succeeded nor failed, or null.
    virtual std::shared_ptr<UploadTask> getFirstUnfinishTask() const = 0;
    virtual QCoro::Task<void> updateVideoDuration(QString id, double seconds) = 0;
    virtual QCoro::Task<void> updateVideoTranscoded(QString id, QString path) = 0;
    virtual QCoro::Task<void> updateVideoUploaded(QString id, QString address, std::optional<QString> storageUri) = 0;
    // Deletes the source video (when the task says so) and the transcoded copy in the background.
    virtual QCoro::Task<void> updateToSucceed(QString id, QString workflowId) = 0;
    virtual QCoro::Task<void> updateToFailed(QString id, int code, QString message) = 0;
    // Makes a failed task unfinished again, or drops it when its video or thumbnail is gone.
    virtual QCoro::Task<void> updateToResume(QString id) = 0;
    virtual QCoro::Task<void> removeTask(QString id) = 0;
    virtual QCoro::Task<void> removeAllTask() = 0;
    // Back to not initialised: no tasks, no listeners, nothing stored.
    virtual QCoro::Task<void> dispose() = 0;

    virtual ListenerId addListener(Listener listener) = 0;
    virtual void removeListener(ListenerId id) = 0;
};

} // namespace vandrel::services
