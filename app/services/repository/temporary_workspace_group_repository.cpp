/*
 * Loads the signed-in user's workspace groups and remembers a preferred group and workspace.
 * initialize reads both preferred ids from local storage, then fetches the "edit" group list with
 * the current id token and keeps only groups that have workspaces. The getters pick the preferred
 * entries from that cached list. The setters change the in-memory id and then persist it. dispose
 * bumps a generation counter so an initialize still waiting on storage or the API drops its
 * results instead of filling a cleared repository.
 */
#include "app/services/repository/temporary_workspace_group_repository.h"

#include "app/services/api/workspace_group_api.h"
#include "app/services/auth/auth_handler.h"
#include "app/services/storage/local_storage.h"

namespace vandrel::services {

namespace {

const QString kPreferGroupKey = QStringLiteral("WorkspaceGroupRepository_PreferWorkspaceGroupId");
const QString kPreferWorkspaceKey = QStringLiteral("WorkspaceGroupRepository_PreferWorkspaceId");

// Picks in this order: the element whose id equals the given id, then the first element whose name
// equals defaultName, then the first element. For example, ids {a, b} with names {Team, Global}
// and a stored id "c" yield b. It is empty only for an empty list.
template <typename T>
std::optional<T> preferred(const QList<T>& list, const std::optional<QString>& id, const QString& defaultName)
{
    if (list.isEmpty()) {
        return std::nullopt;
    }
    if (id) {
        for (const auto& item : list) {
            if (item.id == *id) {
                return item;
            }
        }
    }
    for (const auto& item : list) {
        if (item.name == defaultName) {
            return item;
        }
    }
    return list.first();
}

} // namespace

TemporaryWorkspaceGroupRepository::TemporaryWorkspaceGroupRepository(std::shared_ptr<AuthHandler> authHandler,
    std::shared_ptr<LocalStorage> storage, std::shared_ptr<WorkspaceGroupApi> workspaceGroupApi)
    : m_authHandler(std::move(authHandler))
    , m_storage(std::move(storage))
    , m_workspaceGroupApi(std::move(workspaceGroupApi))
{
}

QCoro::Task<bool> TemporaryWorkspaceGroupRepository::initialize()
{
    if (m_initialized) {
        co_return true;
    }
    if (!m_authHandler->isSignedIn()) {
        co_return false;
    }
    // Captured before the first await; a dispose during any later await raises m_generation, and
    // the check below then returns false without touching state.
    const auto generation = m_generation;
    auto groupId = co_await m_storage->getString(kPreferGroupKey);
    auto workspaceId = co_await m_storage->getString(kPreferWorkspaceKey);
    if (generation != m_generation) {
        co_return false;
    }
    m_preferWorkspaceGroupId = std::move(groupId);
    m_preferWorkspaceId = std::move(workspaceId);

    // Without a token an empty string is sent, and the API's answer decides the outcome.
    auto groups = co_await m_workspaceGroupApi->getWorkspaceGroupList(
        m_authHandler->getIdToken().value_or(QString()), QStringLiteral("edit"));
    if (generation != m_generation || !groups) {
        co_return false;
    }
    m_groups.clear();
    // Groups with no workspaces are dropped, so every kept group has at least one workspace and
    // getPreferWorkspace returns a value whenever a group is found.
    for (auto& group : *groups) {
        if (!group.workspaces.isEmpty()) {
            m_groups.append(std::move(group));
        }
    }
    // Set only after every step succeeded, so a failed read or fetch leaves the repository
    // uninitialised and a later call tries again.
    m_initialized = true;
    co_return true;
}

QList<VandrelWorkspaceGroup> TemporaryWorkspaceGroupRepository::getWorkspaceGroupList() const
{
    return m_initialized ? m_groups : QList<VandrelWorkspaceGroup>();
}

std::optional<VandrelWorkspaceGroup> TemporaryWorkspaceGroupRepository::getPreferWorkspaceGroup() const
{
    if (!m_initialized) {
        return std::nullopt;
    }
    return preferred(m_groups, m_preferWorkspaceGroupId, QStringLiteral("Global"));
}

std::optional<VandrelWorkspace> TemporaryWorkspaceGroupRepository::getPreferWorkspace() const
{
    const auto group = getPreferWorkspaceGroup();
    if (!group) {
        return std::nullopt;
    }
    return preferred(group->workspaces, m_preferWorkspaceId, QStringLiteral("General"));
}

QCoro::Task<bool> TemporaryWorkspaceGroupRepository::setPreferWorkspaceGroup(QString id)
{
    if (!m_initialized) {
        co_return false;
    }
    // The memory copy changes before the store is written, so the getters follow the new choice
    // even when the returned write result is false.
    m_preferWorkspaceGroupId = id;
    co_return co_await m_storage->setString(kPreferGroupKey, id);
}

QCoro::Task<bool> TemporaryWorkspaceGroupRepository::setPreferWorkspace(QString id)
{
    if (!m_initialized) {
        co_return false;
    }
    m_preferWorkspaceId = id;
    co_return co_await m_storage->setString(kPreferWorkspaceKey, id);
}

QCoro::Task<void> TemporaryWorkspaceGroupRepository::dispose()
{
    // Raised first, before the await below, so any initialize already suspended sees the change
    // and gives up.
    ++m_generation;
    m_initialized = false;
    m_preferWorkspaceId.reset();
    m_groups.clear();
    co_await m_storage->remove(kPreferWorkspaceKey);
}

} // namespace vandrel::services
