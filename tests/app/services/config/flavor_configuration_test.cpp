/*
 * Tests FlavorConfiguration, which reads typed values from JSON by dotted path and raises
 * ConfigurationError for missing, null, mistyped or malformed input. The last test loads every
 * flavour file from the source tree.
 */
#include "app/services/config/configuration_error.h"
#include "app/services/config/flavor_configuration.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vandrel::services;

namespace {

TEST(FlavorConfiguration, ReadsTypedValuesByPath)
{
    const auto config = FlavorConfiguration::fromText(R"({"a": {"b": {"c": "x"}, "n": 3, "f": true}})", "t");
    EXPECT_EQ(config->text("a.b.c"), QStringLiteral("x"));
    EXPECT_EQ(config->integer("a.n"), 3);
    EXPECT_TRUE(config->boolean("a.f"));
    EXPECT_TRUE(config->contains("a.b"));
    // contains reports an absent key as false rather than throwing.
    EXPECT_FALSE(config->contains("a.b.d"));
}

TEST(FlavorConfiguration, RejectsMissingMistypedAndMalformed)
{
    const auto config = FlavorConfiguration::fromText(R"({"a": {"n": 3, "nul": null}})", "t");
    EXPECT_THROW(config->text("a.n"), ConfigurationError);
    EXPECT_THROW(config->text("a.nul"), ConfigurationError);
    EXPECT_THROW(config->boolean("a.missing"), ConfigurationError);
    // A path that descends through a number fails in the same way as a missing key.
    EXPECT_THROW(config->integer("a.n.deeper"), ConfigurationError);
    EXPECT_THROW(FlavorConfiguration::fromText("{not json", "t"), ConfigurationError);
    // Valid JSON whose root is an array is refused as well.
    EXPECT_THROW(FlavorConfiguration::fromText("[1, 2]", "t"), ConfigurationError);
    EXPECT_THROW(FlavorConfiguration::load(QStringLiteral("/nonexistent/config.json")), ConfigurationError);
}

// Every flavour file of the repository holds the values start-up reads.
TEST(FlavorConfiguration, RepositoryFlavorFilesAreComplete)
{
    // The source tree is located through VANDREL_SOURCE_DIR; when that variable is unset, the path
    // reduces to /config.
    const QDir dir(qEnvironmentVariable("VANDREL_SOURCE_DIR") + QStringLiteral("/config"));
    for (const char* flavor : { "GlobalDev", "GlobalProd", "ChinaDev", "ChinaProd" }) {
        const auto config = FlavorConfiguration::load(dir.filePath(QString::fromLatin1(flavor) + ".json"));
        for (const char* kind : { "web", "admin", "api", "matomo", "public", "sign" }) {
            EXPECT_NO_THROW(config->text(std::string("services.") + kind + ".url")) << flavor << kind;
            EXPECT_NO_THROW(config->boolean(std::string("services.") + kind + ".hiddenInTroubleshooting"));
        }
        // Only Global flavours must carry a cloud platform project id.
        if (QString::fromLatin1(flavor).startsWith("Global")) {
            EXPECT_NO_THROW(config->text("cloudPlatform.projectId")) << flavor;
        }
    }
}

} // namespace
