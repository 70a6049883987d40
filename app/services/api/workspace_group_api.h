#pragma once

#include "app/services/model/vandrel_workspace_group.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace vandrel::services {

class WorkspaceGroupApi {
public:
    virtual ~WorkspaceGroupApi() = default;

    // The groups with their workspaces, both sorted by name; null on failure.
    virtual QCoro::Task<std::optional<QList<VandrelWorkspaceGroup>>> getWorkspaceGroupList(
        QString userToken, QString workspacesType)
        = 0;
};

} // namespace vandrel::services
