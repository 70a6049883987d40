#pragma once

#include "app/services/logger/cloud_logger_error_type.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace vandrel::services {

// Error reports for the maker's support. Callers pass texts without any token.
class CloudLogger {
public:
    virtual ~CloudLogger() = default;

    // The log call's answer (true, false or null); never throws for a failed send. Without a
    // message the header alone is sent.
    virtual QCoro::Task<std::optional<bool>> addErrorLog(std::optional<QString> message, CloudLoggerErrorType type) = 0;
};

// Sends the report without anyone waiting for it: a slow log host must hold up nothing. A failure
// to send is only written to the debug log.
void addErrorLogInBackground(
    std::shared_ptr<CloudLogger> logger, std::optional<QString> message, CloudLoggerErrorType type);

} // namespace vandrel::services
