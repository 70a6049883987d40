/*
 * Tests AppConfig, which derives country, environment, display names and locales from a flavour
 * string, together with the VandrelApi helpers that read service URLs, troubleshooting flags and
 * status paths through it. Values derived from the flavour need only the string. URL and flag
 * lookups need a FlavorConfiguration set with setConfiguration first. Problems in the catalogue
 * surface as ConfigurationError, whose message names the dotted key and the source label passed to
 * fromText.
 */
#include "app/services/api/vandrel_api.h"
#include "app/services/config/app_config.h"
#include "app/services/config/configuration_error.h"
#include "app/services/config/flavor_configuration.h"

#include <gtest/gtest.h>

using namespace vandrel::services;

namespace {

// One flavour string, plus the country, environment, full name and showing name AppConfig must
// derive from it.
struct FlavorCase {
    const char* flavor;
    AppCountry country;
    AppEnvironment environment;
    const char* fullName;
    const char* showingName;
};

class FlavorTable : public ::testing::TestWithParam<FlavorCase> { };

TEST_P(FlavorTable, DerivesRegionEnvironmentAndNames)
{
    const auto& c = GetParam();
    const AppConfig config(QString::fromLatin1(c.flavor));
    EXPECT_EQ(config.appCountry(), c.country);
    EXPECT_EQ(config.appEnvironment(), c.environment);
    EXPECT_EQ(config.flavorFullName(), QString::fromLatin1(c.fullName));
    EXPECT_EQ(config.flavorShowingName(), QString::fromLatin1(c.showingName));
    // No flavour in the table is high-load.
    EXPECT_FALSE(config.isHighLoad());
}

// Prod flavours show only the country and Dev flavours show their full name. Any string that is
// not recognised falls back to China and Prod, so its full name becomes ChinaProd.
INSTANTIATE_TEST_SUITE_P(Flavors, FlavorTable,
    ::testing::Values(FlavorCase { "GlobalProd", AppCountry::Global, AppEnvironment::Prod, "GlobalProd", "Global" },
        FlavorCase { "GlobalDev", AppCountry::Global, AppEnvironment::Dev, "GlobalDev", "GlobalDev" },
        FlavorCase { "ChinaProd", AppCountry::China, AppEnvironment::Prod, "ChinaProd", "China" },
        FlavorCase { "ChinaDev", AppCountry::China, AppEnvironment::Dev, "ChinaDev", "ChinaDev" },
        // Neither starts with "Global" nor ends with "Dev".
        FlavorCase { "globalDEV", AppCountry::China, AppEnvironment::Prod, "ChinaProd", "China" },
        FlavorCase { "", AppCountry::China, AppEnvironment::Prod, "ChinaProd", "China" }));

TEST(AppConfig, LocalesInOrderWithDisplayNames)
{
    QStringList tags;
    for (const auto& locale : AppConfig::supportedLocales()) {
        tags << locale.toLanguageTag();
    }
    // The test pins the order of the locales, not just which ones are present.
    EXPECT_EQ(tags, (QStringList { "en", "zh-CN", "es-MX", "fr-CA", "pt-BR", "ru", "ja", "ko" }));
    EXPECT_EQ(AppConfig::localeName({ "zh", "CN" }), QStringLiteral("中文"));
    EXPECT_EQ(AppConfig::localeName({ "fr", "CA" }), QStringLiteral("Français Canadien"));
    // A locale with an empty territory still gets a display name.
    EXPECT_EQ(AppConfig::localeName({ "ko", {} }), QStringLiteral("한국인"));
}

// Lists every service kind with a URL and a troubleshooting flag. The web URL carries a trailing
// slash for the trimming check below, and "test" is the source label.
std::shared_ptr<const FlavorConfiguration> catalogue()
{
    return FlavorConfiguration::fromText(R"({"services": {
        "web": {"url": "https://web.example/", "hiddenInTroubleshooting": false},
        "admin": {"url": "https://admin.example", "hiddenInTroubleshooting": false},
        "api": {"url": "https://api.example", "hiddenInTroubleshooting": false},
        "matomo": {"url": "https://matomo.example", "hiddenInTroubleshooting": true},
        "public": {"url": "https://public.example", "hiddenInTroubleshooting": false},
        "sign": {"url": "https://sign.example", "hiddenInTroubleshooting": true}}})",
        "test");
}

TEST(VandrelApi, StatusPathIsHealthFileOnlyForPublicInChina)
{
    for (const char* flavor : { "GlobalDev", "GlobalProd", "ChinaDev", "ChinaProd" }) {
        const AppConfig config(QString::fromLatin1(flavor));
        for (const auto api : kAllVandrelApis) {
            // Only the public service in China flavours uses the health file; every other pair
            // expects the root path.
            const bool health = api == VandrelApi::public_ && config.appCountry() == AppCountry::China;
            EXPECT_EQ(getStatusPath(api, config), health ? QStringLiteral("/check_health.json") : QStringLiteral("/"))
                << flavor << " " << vandrelApiName(api).toStdString();
        }
    }
}

TEST(VandrelApi, UrlsAndTroubleshootingFlagsComeFromTheCatalogue)
{
    AppConfig config(QStringLiteral("GlobalDev"));
    config.setConfiguration(catalogue());
    // The trailing slash stored in the catalogue is gone from the returned URL.
    EXPECT_EQ(getUrl(VandrelApi::web, config), QStringLiteral("https://web.example"));
    EXPECT_EQ(getUrl(VandrelApi::public_, config), QStringLiteral("https://public.example"));
    EXPECT_TRUE(hiddenInTroubleshooting(VandrelApi::matomo, config));
    EXPECT_FALSE(hiddenInTroubleshooting(VandrelApi::admin, config));
    // The enumerator carries an underscore because public is a C++ keyword; its name does not.
    EXPECT_EQ(vandrelApiName(VandrelApi::public_), QStringLiteral("public"));
}

TEST(VandrelApi, MissingCatalogueEntryNamesTheValue)
{
    AppConfig config(QStringLiteral("GlobalDev"));
    // The url is a number, so reading it as text must fail.
    config.setConfiguration(FlavorConfiguration::fromText(R"({"services": {"web": {"url": 3}}})", "broken.json"));
    try {
        getUrl(VandrelApi::web, config);
        FAIL() << "a mistyped URL must stop start-up";
    } catch (const ConfigurationError& error) {
        EXPECT_NE(std::string(error.what()).find("services.web.url"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("broken.json"), std::string::npos) << error.what();
    }
    // admin is absent from this catalogue, and looking it up throws as well.
    EXPECT_THROW(getUrl(VandrelApi::admin, config), ConfigurationError);
    // An AppConfig that was never given a configuration throws instead of returning an empty one.
    EXPECT_THROW(AppConfig(QStringLiteral("GlobalDev")).configuration(), ConfigurationError);
}

TEST(VandrelApiException, NamesTheFailingKind)
{
    const VandrelApiException error(VandrelApi::admin);
    EXPECT_EQ(error.api(), VandrelApi::admin);
}

} // namespace
