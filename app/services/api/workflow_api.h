#pragma once

#include "app/services/api/initialize_workflow_params.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace vandrel::services {

class WorkflowApi {
public:
    virtual ~WorkflowApi() = default;

    // The created workflow's id; null on failure.
    virtual QCoro::Task<std::optional<QString>> initializeWorkflow(InitializeWorkflowParams params) = 0;
};

} // namespace vandrel::services
