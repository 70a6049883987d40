#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace vandrel::services {

// Error reports to the service's log endpoint.
class LogApi {
public:
    virtual ~LogApi() = default;

    // True on status 200, false on another accepted status, null on failure. The user token is
    // sent only when given.
    virtual QCoro::Task<std::optional<bool>> addLog(QString device, QString location, QString level, QString message,
        QString type, std::optional<QString> userToken = std::nullopt)
        = 0;
};

} // namespace vandrel::services
