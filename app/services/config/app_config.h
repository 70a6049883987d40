#pragma once

#include "app/services/localization/app_locale.h"

#include <QList>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace vandrel::services {

class FlavorConfiguration;

enum class AppCountry { Global, China };
enum class AppEnvironment { Dev, Prod };

QString appCountryName(AppCountry country);
QString appEnvironmentName(AppEnvironment environment);

// The build flavour (region and environment) with the UI locales and the application-wide
// high-load flag. Region and environment are derived once from the flavour text.
class AppConfig {
public:
    explicit AppConfig(const QString& flavor);

    // The process-wide instance for the flavour this program was built with.
    static std::shared_ptr<AppConfig> shared();

    AppCountry appCountry() const { return m_appCountry; }
    AppEnvironment appEnvironment() const { return m_appEnvironment; }
    QString flavorFullName() const;
    QString flavorShowingName() const;

    static const QList<AppLocale>& supportedLocales();
    // Display names in the order of supportedLocales.
    static const std::vector<std::pair<AppLocale, QString>>& localeNames();
    static QString localeName(const AppLocale& locale);

    bool isHighLoad() const { return m_isHighLoad; }
    void setHighLoad(bool highLoad) { m_isHighLoad = highLoad; }

    // The per-flavour values; set once at start-up before any service is registered.
    const FlavorConfiguration& configuration() const;
    void setConfiguration(std::shared_ptr<const FlavorConfiguration> configuration);
    bool hasConfiguration() const { return m_configuration != nullptr; }

private:
    AppCountry m_appCountry;
    AppEnvironment m_appEnvironment;
    bool m_isHighLoad = false;
    std::shared_ptr<const FlavorConfiguration> m_configuration;
};

} // namespace vandrel::services
