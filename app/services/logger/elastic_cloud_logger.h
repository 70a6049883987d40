#pragma once

#include "app/services/logger/cloud_logger.h"

#include <functional>
#include <memory>

namespace vandrel::services {

class AppConfig;
class AuthHandler;
class LogApi;

// Sends error reports to the service's log index: a header describing the build and the machine,
// then the end of the message.
class ElasticCloudLogger : public CloudLogger {
public:
    // What the header says about the build and the machine at the moment of a report.
    struct Environment {
        QString version;
        QString buildNumber;
        QString computerName;
        QString osVersion;
        qint64 freeBytes = 0;
        qint64 totalBytes = 0;
        qint64 timeMs = 0;
    };
    using EnvironmentSource = std::function<Environment()>;

    ElasticCloudLogger(std::shared_ptr<AuthHandler> authHandler, std::shared_ptr<LogApi> logApi,
        std::shared_ptr<AppConfig> config, int maxMessageLength, EnvironmentSource environment = &platformEnvironment);

    QCoro::Task<std::optional<bool>> addErrorLog(std::optional<QString> message, CloudLoggerErrorType type) override;

    QString buildReport(const std::optional<QString>& message, const Environment& environment) const;
    // The last maxLength UTF-16 units of text, one fewer when the cut would split a surrogate pair.
    static QString tail(const QString& text, int maxLength);
    static Environment platformEnvironment();

private:
    std::shared_ptr<AuthHandler> m_authHandler;
    std::shared_ptr<LogApi> m_logApi;
    std::shared_ptr<AppConfig> m_config;
    int m_maxMessageLength;
    EnvironmentSource m_environment;
};

} // namespace vandrel::services
