/*
 * Fetches the user's workspace groups, each with its workspaces, in one request, and returns them
 * sorted by name at both levels. The workspaces type is percent-encoded into the query string, so
 * a value such as "a&b" arrives as a single parameter. A reply that fails successReply gives null,
 * and so does any exception while the items are decoded.
 */
#include "app/services/api/restful_workspace_group_api.h"

#include "app/services/api/success_reply.h"

#include <QUrl>

#include <algorithm>

namespace vandrel::services {

namespace {

// Names compare by UTF-16 code unit, without locale rules: upper case sorts before lower case.
template <typename T> void sortByName(QList<T>& list)
{
    // A stable sort keeps entries with equal names in the order the service sent them.
    std::stable_sort(list.begin(), list.end(), [](const T& a, const T& b) { return a.name < b.name; });
}

} // namespace

RestfulWorkspaceGroupApi::RestfulWorkspaceGroupApi(std::shared_ptr<AppConfig> config, std::chrono::milliseconds timeout)
    : m_config(std::move(config))
    , m_client(VandrelApi::api, *m_config, timeout)
{
}

QCoro::Task<std::optional<QList<VandrelWorkspaceGroup>>> RestfulWorkspaceGroupApi::getWorkspaceGroupList(
    QString userToken, QString workspacesType)
{
    RestRequest request;
    request.path = QStringLiteral("/v1/workspaces-groups?needWorkspaces=true&workspacesType=")
        + QString::fromLatin1(QUrl::toPercentEncoding(workspacesType));
    request.headers = { { "x-user-token", userToken.toUtf8() }, { "content-type", "application/json" } };

    const auto reply = successReply(co_await m_client.send(std::move(request)));
    if (!reply) {
        co_return std::nullopt;
    }
    try {
        QList<VandrelWorkspaceGroup> groups;
        for (const auto& item : json_fields::requireArray(*reply, "items")) {
            auto group = VandrelWorkspaceGroup::fromJson(item);
            // Each group's own workspaces are sorted before the group is added, so the groups
            // sorted below already hold ordered lists.
            sortByName(group.workspaces);
            groups.append(std::move(group));
        }
        sortByName(groups);
        co_return groups;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

} // namespace vandrel::services
