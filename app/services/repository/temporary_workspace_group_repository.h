/*
 * Declares the WorkspaceGroupRepository kept in memory for one signed-in session. It is filled by
 * initialize from local storage and the workspace group API, and cleared by dispose. The getters
 * answer only while initialised.
 */
#pragma once

#include "app/services/repository/workspace_group_repository.h"

#include <memory>

namespace vandrel::services {

class AuthHandler;
class LocalStorage;
class WorkspaceGroupApi;

class TemporaryWorkspaceGroupRepository : public WorkspaceGroupRepository {
public:
    TemporaryWorkspaceGroupRepository(std::shared_ptr<AuthHandler> authHandler, std::shared_ptr<LocalStorage> storage,
        std::shared_ptr<WorkspaceGroupApi> workspaceGroupApi);

    QCoro::Task<bool> initialize() override;
    QCoro::Task<void> dispose() override;
    bool isInitialized() const override { return m_initialized; }

    QList<VandrelWorkspaceGroup> getWorkspaceGroupList() const override;
    std::optional<VandrelWorkspaceGroup> getPreferWorkspaceGroup() const override;
    std::optional<VandrelWorkspace> getPreferWorkspace() const override;
    QCoro::Task<bool> setPreferWorkspaceGroup(QString id) override;
    QCoro::Task<bool> setPreferWorkspace(QString id) override;

private:
    std::shared_ptr<AuthHandler> m_authHandler;
    std::shared_ptr<LocalStorage> m_storage;
    std::shared_ptr<WorkspaceGroupApi> m_workspaceGroupApi;
    // Guards every getter and setter: each returns empty, null or false while this is false.
    bool m_initialized = false;
    // Null until read from storage or set; an id matching no group falls back to the name
    // "Global", then to the first group.
    std::optional<QString> m_preferWorkspaceGroupId;
    std::optional<QString> m_preferWorkspaceId;
    // Holds only groups with at least one workspace.
    QList<VandrelWorkspaceGroup> m_groups;
    // See TemporaryProfileRepository: a dispose wins over an initialise that was waiting.
    quint64 m_generation = 0;
};

} // namespace vandrel::services
