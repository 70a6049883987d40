#pragma once

#include "app/services/upload/task_repository.h"
#include "platform/core/listener_list.h"

#include <memory>
#include <utility>
#include <vector>

namespace vandrel::services {

class LocalStorage;

// The upload queue kept in the local store as one list of task JSON texts, rewritten whole after
// every change; a task that did not change keeps the text it had. It also clears what tasks leave
// behind: transcoded copies, thumbnails, source videos marked for deletion, and the application's
// temporary folder once the queue is empty.
// Files that an owner holds (TempFileHolds) are never deleted.
class PermanentTaskRepository : public TaskRepository {
public:
    static constexpr auto kStorageKey = "TaskRepository_UploadTask";

    explicit PermanentTaskRepository(std::shared_ptr<LocalStorage> storage);
    ~PermanentTaskRepository() override;

    bool isInitialized() const { return m_initialized; }

    QCoro::Task<bool> initialize() override;
    const QList<std::shared_ptr<UploadTask>>& tasks() const override { return m_tasks; }
    QCoro::Task<void> addTasks(QList<UploadTask> tasks) override;
    std::shared_ptr<UploadTask> getFirstUnfinishTask() const override;
    QCoro::Task<void> updateVideoDuration(QString id, double seconds) override;
    QCoro::Task<void> updateVideoTranscoded(QString id, QString path) override;
    QCoro::Task<void> updateVideoUploaded(QString id, QString address, std::optional<QString> storageUri) override;
    QCoro::Task<void> updateToSucceed(QString id, QString workflowId) override;
    QCoro::Task<void> updateToFailed(QString id, int code, QString message) override;
    QCoro::Task<void> updateToResume(QString id) override;
    QCoro::Task<void> removeTask(QString id) override;
    QCoro::Task<void> removeAllTask() override;
    QCoro::Task<void> dispose() override;

    ListenerId addListener(Listener listener) override;
    void removeListener(ListenerId id) override;

private:
    // A task's stored text. The task it belongs to is kept weakly, so that a new task made where a
    // removed one lay in memory is never taken for it.
    struct StoredText {
        std::weak_ptr<const UploadTask> task;
        QString text;

        bool isOf(const std::shared_ptr<UploadTask>& other) const
        {
            return !task.owner_before(other) && !other.owner_before(task);
        }
    };

    std::shared_ptr<UploadTask> find(const QString& id) const;
    // The task's stored text no longer stands for it.
    void changed(const std::shared_ptr<UploadTask>& task);
    QCoro::Task<void> saveAndNotify();
    void notify();
    static void deleteInBackground(QStringList paths);
    static void deleteTempFolder();
    // What a killed or crashed run left in the temporary folder: every file there that no stored
    // task refers to and no owner holds.
    static void removeUnreferencedTempFiles(const QList<std::shared_ptr<UploadTask>>& stored);

    std::shared_ptr<LocalStorage> m_storage;
    bool m_initialized = false;
    QList<std::shared_ptr<UploadTask>> m_tasks;
    platform::ListenerList<> m_listeners;
    // In queue order as of the last save. Every change of a task goes through an operation here,
    // which drops the task's text (changed()), so a save turns only the changed tasks into text again
    // instead of comparing every task with what was stored.
    std::vector<StoredText> m_storedTexts;
    // Cleared when the queue goes away: an operation resumed after a save checks it before going on.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vandrel::services
