#pragma once

#include "app/services/model/vandrel_workspace_group.h"

#include <QCoroTask>
#include <QList>

#include <optional>

namespace vandrel::services {

// The workspace tree of the signed-in user and the preferred group and workspace.
class WorkspaceGroupRepository {
public:
    virtual ~WorkspaceGroupRepository() = default;

    virtual QCoro::Task<bool> initialize() = 0;
    virtual QCoro::Task<void> dispose() = 0;
    virtual bool isInitialized() const = 0;

    // Empty when not initialised.
    virtual QList<VandrelWorkspaceGroup> getWorkspaceGroupList() const = 0;
    virtual std::optional<VandrelWorkspaceGroup> getPreferWorkspaceGroup() const = 0;
    virtual std::optional<VandrelWorkspace> getPreferWorkspace() const = 0;
    // False when not initialised; else the store's answer.
    virtual QCoro::Task<bool> setPreferWorkspaceGroup(QString id) = 0;
    virtual QCoro::Task<bool> setPreferWorkspace(QString id) = 0;
};

} // namespace vandrel::services
