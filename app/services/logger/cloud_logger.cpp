/*
 * Starts an error report as a coroutine nobody awaits, so the caller never waits on the log host.
 */
#include "app/services/logger/cloud_logger.h"

#include <QDebug>

namespace vandrel::services {

void addErrorLogInBackground(
    std::shared_ptr<CloudLogger> logger, std::optional<QString> message, CloudLoggerErrorType type)
{
    // The lambda captures nothing and takes its arguments by value, so they live in the coroutine
    // frame after this function returns. Exceptions are caught inside.
    [](std::shared_ptr<CloudLogger> logger, std::optional<QString> text,
        CloudLoggerErrorType kind) -> QCoro::Task<void> {
        try {
            co_await logger->addErrorLog(text, kind);
        } catch (const std::exception& e) {
            qWarning() << "Error report failed:" << e.what();
        }
    }(std::move(logger), std::move(message), type);
}

} // namespace vandrel::services
