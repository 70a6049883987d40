/*
 * A named group of workspaces. Equality compares ids only, so a group whose name or workspace list
 * changed still matches the one picked earlier.
 */
#pragma once

#include "app/services/model/vandrel_workspace.h"

#include <QList>

namespace vandrel::services {

struct VandrelWorkspaceGroup {
    QString id;
    QString name;
    QList<VandrelWorkspace> workspaces;

    static VandrelWorkspaceGroup fromJson(const Json& json);
    Json toJson(bool removeNull = true) const;

    friend bool operator==(const VandrelWorkspaceGroup& a, const VandrelWorkspaceGroup& b) { return a.id == b.id; }
};

} // namespace vandrel::services
