/*
 * Gives each executor step a fixed name for display and logs, with one case for each
 * TaskExecutorProcess value.
 */
#include "app/services/upload/task_executor.h"

namespace vandrel::services {

QString taskExecutorProcessName(TaskExecutorProcess process)
{
    switch (process) {
    case TaskExecutorProcess::probeDuration:
        return QStringLiteral("probeDuration");
    case TaskExecutorProcess::transcodeVideo:
        return QStringLiteral("transcodeVideo");
    case TaskExecutorProcess::uploadVideo:
        return QStringLiteral("uploadVideo");
    case TaskExecutorProcess::createWorkflow:
        return QStringLiteral("createWorkflow");
    }
    // Reached only for a value outside the four enumerators, and returns an empty string.
    return {};
}

} // namespace vandrel::services
