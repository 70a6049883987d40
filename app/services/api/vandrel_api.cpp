/*
 * Derives per-service values from the flavour configuration under the keys services.<name>.url and
 * services.<name>.hiddenInTroubleshooting. It also derives the probe path, the translated display
 * name, and the exception that names a failed service kind.
 */
#include "app/services/api/vandrel_api.h"

#include "app/services/config/app_config.h"
#include "app/services/config/flavor_configuration.h"
#include "app/services/localization/localization.h"

namespace vandrel::services {

namespace {

std::string servicePath(VandrelApi api, const char* member)
{
    return "services." + vandrelApiName(api).toStdString() + "." + member;
}

} // namespace

QString getUrl(VandrelApi api, const AppConfig& config)
{
    auto url = config.configuration().text(servicePath(api, "url"));
    // Every trailing slash is removed, not just one, so a base ending in "//" loses both and
    // callers can append paths that start with "/".
    while (url.endsWith(QLatin1Char('/'))) {
        url.chop(1);
    }
    return url;
}

QString getStatusPath(VandrelApi api, const AppConfig& config)
{
    // Only the public kind in the China region probes /check_health.json; every other combination
    // probes "/".
    if (api == VandrelApi::public_ && config.appCountry() == AppCountry::China) {
        return QStringLiteral("/check_health.json");
    }
    return QStringLiteral("/");
}

QString apiName(VandrelApi api)
{
    // The translation key is vandrel_api__ followed by the lower-cased kind name and then _title.
    return translate(QStringLiteral("vandrel_api__") + vandrelApiName(api).toLower() + QStringLiteral("_title"));
}

bool hiddenInTroubleshooting(VandrelApi api, const AppConfig& config)
{
    return config.configuration().boolean(servicePath(api, "hiddenInTroubleshooting"));
}

VandrelApiException::VandrelApiException(VandrelApi api)
    : std::runtime_error("service request failed: " + vandrelApiName(api).toStdString())
    , m_api(api)
{
}

} // namespace vandrel::services
