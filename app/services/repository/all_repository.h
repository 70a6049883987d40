#pragma once

#include <QCoroTask>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace vandrel::services {

class ConfigRepository;
class ProfileRepository;
class WorkspaceGroupRepository;

// Initialises and disposes the signed-in user's repositories together with the upload queue.
class AllRepository {
public:
    // The upload queue's part, kept as two actions so the queue's own type stays its business.
    struct TaskQueue {
        std::function<QCoro::Task<bool>()> initialize;
        std::function<QCoro::Task<void>()> dispose;
    };

    // The two actions of any queue object that has initialize() and dispose().
    template <typename Queue> static TaskQueue taskQueueOf(std::shared_ptr<Queue> queue)
    {
        return { [queue] { return queue->initialize(); }, [queue] { return queue->dispose(); } };
    }

    AllRepository(TaskQueue taskQueue, std::shared_ptr<ProfileRepository> profile,
        std::shared_ptr<ConfigRepository> config, std::shared_ptr<WorkspaceGroupRepository> workspaceGroups);

    // Task queue, profile, config, workspace groups, each awaited; the first false stops the rest.
    QCoro::Task<bool> initialize();
    // The four disposes in the same order.
    QCoro::Task<void> dispose();

private:
    TaskQueue m_taskQueue;
    std::shared_ptr<ProfileRepository> m_profile;
    std::shared_ptr<ConfigRepository> m_config;
    std::shared_ptr<WorkspaceGroupRepository> m_workspaceGroups;
    // Raised by dispose: an initialise that was still running does not go on to the next
    // repository once the user logged out.
    quint64 m_generation = 0;
};

} // namespace vandrel::services
