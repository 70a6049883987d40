/*
 * Declares the WorkspaceGroupApi implementation, which holds the shared configuration and its own
 * RestClient. The client is built from that configuration with an adjustable timeout.
 */
#pragma once

#include "app/services/api/rest_client.h"
#include "app/services/api/workspace_group_api.h"

#include <memory>

namespace vandrel::services {

class RestfulWorkspaceGroupApi : public WorkspaceGroupApi {
public:
    explicit RestfulWorkspaceGroupApi(
        std::shared_ptr<AppConfig> config, std::chrono::milliseconds timeout = RestClient::kDefaultTimeout);

    QCoro::Task<std::optional<QList<VandrelWorkspaceGroup>>> getWorkspaceGroupList(
        QString userToken, QString workspacesType) override;

private:
    std::shared_ptr<AppConfig> m_config;
    RestClient m_client;
};

} // namespace vandrel::services
