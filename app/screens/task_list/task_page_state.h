#pragma once

#include "app/screens/task_list/task_row.h"
#include "app/services/upload/task_executor.h"
#include "app/services/upload/upload_task.h"
#include "app/views/common/lazy_service.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace vandrel::services {
class NetworkMonitor;
class TaskRepository;
} // namespace vandrel::services

namespace vandrel::screens {

// The upload task list's logic: a newest-first copy of the queue, the running step and the
// network state, each refreshed from the service's listener, and the commands on one task.
//
// Made by the page with the page as its context (the confirmation opens over it) and as its parent.
class TaskPageState : public QObject {
    Q_OBJECT
public:
    explicit TaskPageState(QWidget* context);
    ~TaskPageState() override;

    // Adds the three listeners and asks for the gallery permission; once.
    void start();

    QList<TaskRow> rows() const;
    bool isEmpty() const { return m_uploadTask.isEmpty(); }
    bool isConnected() const { return m_isConnected; }
    bool galleryPermission() const { return m_galleryPermission; }

    QCoro::Task<void> removePressed(QString id);
    // Stores the running task as cancelled by the user and goes on with the next one.
    QCoro::Task<void> stopPressed(QString id);
    QCoro::Task<void> resumePressed(QString id);
    // Asks first; removes the task on yes.
    QCoro::Task<void> cancelPressed(QString id);
    void onBackKey();

    // The running ring's label: the percentage rounded up, without rounding floating-point noise up.
    static QString percentText(double progress);

signals:
    void changed();

private:
    void takeTasks();

    QPointer<QWidget> m_context;
    LazyService<services::NetworkMonitor> m_networkMonitor;
    LazyService<services::TaskRepository> m_taskRepository;
    LazyService<services::TaskExecutor> m_taskExecutor;
    QList<services::UploadTask> m_uploadTask;
    std::optional<services::RunningProcess> m_runningProcess;
    bool m_isConnected = true;
    bool m_galleryPermission = false;
    std::optional<int> m_networkMonitorListener;
    std::optional<int> m_taskRepositoryListener;
    std::optional<int> m_taskExecutorListener;
};

} // namespace vandrel::screens
