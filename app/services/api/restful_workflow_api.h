/*
 * Declares the WorkflowApi implementation that posts workflow creations through its own
 * RestClient. The client is built from the shared configuration, with a timeout the caller can
 * change.
 */
#pragma once

#include "app/services/api/rest_client.h"
#include "app/services/api/workflow_api.h"

#include <memory>

namespace vandrel::services {

class RestfulWorkflowApi : public WorkflowApi {
public:
    explicit RestfulWorkflowApi(
        std::shared_ptr<AppConfig> config, std::chrono::milliseconds timeout = RestClient::kDefaultTimeout);

    QCoro::Task<std::optional<QString>> initializeWorkflow(InitializeWorkflowParams params) override;

private:
    std::shared_ptr<AppConfig> m_config;
    RestClient m_client;
};

} // namespace vandrel::services
