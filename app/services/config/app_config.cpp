/*
 * Derives the build's region and environment from the flavour text, builds display names from
 * them, and keeps the fixed list of UI locales with their display names and the per-flavour
 * configuration once it is set.
 */
#include "app/services/config/app_config.h"

#include "app/services/config/configuration_error.h"
#include "app/services/config/flavor_configuration.h"

namespace vandrel::services {

QString appCountryName(AppCountry country)
{
    return country == AppCountry::Global ? QStringLiteral("Global") : QStringLiteral("China");
}

QString appEnvironmentName(AppEnvironment environment)
{
    return environment == AppEnvironment::Dev ? QStringLiteral("Dev") : QStringLiteral("Prod");
}

// Only a prefix and a suffix are tested: "GlobalDev" gives Global and Dev, while any text not
// starting with Global is China and any not ending with Dev is Prod, so an empty flavour gives
// China and Prod.
AppConfig::AppConfig(const QString& flavor)
    : m_appCountry(flavor.startsWith(QLatin1String("Global")) ? AppCountry::Global : AppCountry::China)
    , m_appEnvironment(flavor.endsWith(QLatin1String("Dev")) ? AppEnvironment::Dev : AppEnvironment::Prod)
{
}

std::shared_ptr<AppConfig> AppConfig::shared()
{
    // Built on the first call from the VANDREL_FLAVOR macro; later calls return the same instance.
    static const auto instance = std::make_shared<AppConfig>(QStringLiteral(VANDREL_FLAVOR));
    return instance;
}

QString AppConfig::flavorFullName() const
{
    return appCountryName(m_appCountry) + appEnvironmentName(m_appEnvironment);
}

QString AppConfig::flavorShowingName() const
{
    // Prod builds show only the region, e.g. "Global"; Dev builds show the full name, e.g.
    // "GlobalDev".
    return m_appEnvironment == AppEnvironment::Prod ? appCountryName(m_appCountry) : flavorFullName();
}

const std::vector<std::pair<AppLocale, QString>>& AppConfig::localeNames()
{
    static const std::vector<std::pair<AppLocale, QString>> names = {
        { { QStringLiteral("en"), {} }, QStringLiteral("English") },
        { { QStringLiteral("zh"), QStringLiteral("CN") }, QStringLiteral("中文") },
        { { QStringLiteral("es"), QStringLiteral("MX") }, QStringLiteral("Español") },
        { { QStringLiteral("fr"), QStringLiteral("CA") }, QStringLiteral("Français Canadien") },
        { { QStringLiteral("pt"), QStringLiteral("BR") }, QStringLiteral("Português") },
        { { QStringLiteral("ru"), {} }, QStringLiteral("русский") },
        { { QStringLiteral("ja"), {} }, QStringLiteral("日本語") },
        { { QStringLiteral("ko"), {} }, QStringLiteral("한국인") },
    };
    return names;
}

const QList<AppLocale>& AppConfig::supportedLocales()
{
    // Copied once from localeNames, so both lists share one order.
    static const QList<AppLocale> locales = [] {
        QList<AppLocale> list;
        for (const auto& [locale, name] : localeNames()) {
            list.append(locale);
        }
        return list;
    }();
    return locales;
}

QString AppConfig::localeName(const AppLocale& locale)
{
    for (const auto& [candidate, name] : localeNames()) {
        if (candidate == locale) {
            return name;
        }
    }
    // A locale with no entry shows as its language tag.
    return locale.toLanguageTag();
}

const FlavorConfiguration& AppConfig::configuration() const
{
    // Throws until setConfiguration has been given a configuration, and again after it was given
    // null.
    if (!m_configuration) {
        throw ConfigurationError("the flavour configuration was not loaded");
    }
    return *m_configuration;
}

void AppConfig::setConfiguration(std::shared_ptr<const FlavorConfiguration> configuration)
{
    m_configuration = std::move(configuration);
}

} // namespace vandrel::services
