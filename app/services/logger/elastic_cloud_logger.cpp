/*
 * Turns an error message into a plain-text report and sends it to the log service. buildReport
 * writes header lines about the build, the device, free and total space in megabytes and the time
 * in milliseconds, then a blank line and the end of the message. addErrorLog takes a fresh
 * environment from the injected source for each report, adds an ID token only when signed in, and
 * sends the report with the type's name through LogApi.
 */
#include "app/services/logger/elastic_cloud_logger.h"

#include "app/services/api/log_api.h"
#include "app/services/auth/auth_handler.h"
#include "app/services/config/app_config.h"
#include "app/services/utility/device_info.h"

#include <QDateTime>

#include <cmath>

namespace vandrel::services {

namespace {

qint64 megabytes(qint64 bytes)
{
    // Rounds to the nearest whole mebibyte rather than truncating: 1,572,864 bytes is 1.5 and
    // becomes 2, and 1,048,575 bytes becomes 1.
    return std::llround(static_cast<double>(bytes) / 1024.0 / 1024.0);
}

} // namespace

ElasticCloudLogger::ElasticCloudLogger(std::shared_ptr<AuthHandler> authHandler, std::shared_ptr<LogApi> logApi,
    std::shared_ptr<AppConfig> config, int maxMessageLength, EnvironmentSource environment)
    : m_authHandler(std::move(authHandler))
    , m_logApi(std::move(logApi))
    , m_config(std::move(config))
    , m_maxMessageLength(maxMessageLength)
    , m_environment(std::move(environment))
{
}

ElasticCloudLogger::Environment ElasticCloudLogger::platformEnvironment()
{
    Environment environment;
    environment.version = QStringLiteral(VANDREL_VERSION);
    environment.buildNumber = QStringLiteral(VANDREL_BUILD_NUMBER);
    environment.computerName = DeviceInfo::computerName();
    environment.osVersion = DeviceInfo::osVersion();
    environment.freeBytes = DeviceInfo::documentsFreeBytes();
    environment.totalBytes = DeviceInfo::documentsTotalBytes();
    environment.timeMs = QDateTime::currentMSecsSinceEpoch();
    return environment;
}

QString ElasticCloudLogger::tail(const QString& text, int maxLength)
{
    if (text.size() <= maxLength) {
        return text;
    }
    // With 10 units and maxLength 4, start is 6; if unit 6 is the low half of a pair that begins
    // at 5, start moves to 7 and 3 units remain, so no lone half is sent.
    auto start = text.size() - maxLength;
    if (text.at(start).isLowSurrogate()) {
        ++start;
    }
    return text.mid(start);
}

QString ElasticCloudLogger::buildReport(const std::optional<QString>& message, const Environment& environment) const
{
    QString report;
    report += QStringLiteral("AppFlavor: ") + m_config->flavorFullName() + QLatin1Char('\n');
    report += QStringLiteral("AppVersion: ") + environment.version + QLatin1Char('(') + environment.buildNumber
        + QStringLiteral(")\n");
    report += QStringLiteral("DeviceName: ") + environment.computerName + QLatin1Char('\n');
    report += QStringLiteral("DeviceOsType: windows\n");
    report += QStringLiteral("DeviceOsVersion: ") + environment.osVersion + QLatin1Char('\n');
    report += QStringLiteral("DeviceVolume: ") + QString::number(megabytes(environment.freeBytes)) + QLatin1Char('/')
        + QString::number(megabytes(environment.totalBytes)) + QLatin1Char('\n');
    report += QStringLiteral("DeviceTime: ") + QString::number(environment.timeMs) + QStringLiteral("\n\n");
    // Without a message the report is the header alone, still ending in its blank line.
    if (message) {
        report += tail(*message, m_maxMessageLength);
    }
    return report;
}

QCoro::Task<std::optional<bool>> ElasticCloudLogger::addErrorLog(
    std::optional<QString> message, CloudLoggerErrorType type)
{
    const auto report = buildReport(message, m_environment());
    std::optional<QString> token;
    // Without a signed-in user the token stays empty and the report goes out without one.
    if (m_authHandler->isSignedIn()) {
        token = m_authHandler->getIdToken();
    }
    // An exception thrown while the log call runs becomes a null result instead of reaching the
    // caller.
    try {
        co_return co_await m_logApi->addLog(QStringLiteral("windows"), QStringLiteral("Capture"),
            QStringLiteral("error"), report, cloudLoggerErrorTypeName(type), token);
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace vandrel::services
