/*
 * Gives ApiStatus a readable text form. It names the service through vandrelApiName, the probe
 * result as true or false, and the scan stage prefixed with "ApiScanStatus.".
 */
#include "app/services/model/api_status.h"

namespace vandrel::services {

namespace {

QString scanStatusName(ApiScanStatus status)
{
    switch (status) {
    case ApiScanStatus::waiting:
        return QStringLiteral("waiting");
    case ApiScanStatus::scanning:
        return QStringLiteral("scanning");
    case ApiScanStatus::done:
        return QStringLiteral("done");
    }
    // Reached only for a value outside the three enumerators; the name is then empty.
    return {};
}

} // namespace

QString ApiStatus::toString() const
{
    return QStringLiteral("ApiStatus(VandrelApi.%1, %2, ApiScanStatus.%3)")
        .arg(vandrelApiName(api), ok ? QStringLiteral("true") : QStringLiteral("false"), scanStatusName(status));
}

} // namespace vandrel::services
