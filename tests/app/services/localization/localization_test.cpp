/*
 * Tests Localization against translation files written into a temporary directory. There is a main
 * root and an editor root, each with English and Chinese files. The fixture's settings pass the
 * supported locales, both roots in lookup order, English as the fallback, a start locale and a
 * file where the chosen locale is saved. Tests can therefore build a second Localization to see
 * what persisted.
 */
#include "app/services/config/app_config.h"
#include "app/services/localization/localization.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vandrel::services;

namespace {

void writeFile(const QString& path, const QByteArray& text)
{
    // Creates the parent folders first, because every file sits in a subfolder of the temporary
    // directory.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The key k is in main en, main zh-CN and editor en, so its lookup shows which file wins.
        writeFile(root() + "/en.json", R"({"greeting": "Hello {name}", "only_en": "English only", "k": "en"})");
        writeFile(root() + "/zh-CN.json", R"({"greeting": "你好 {name}", "k": "zh"})");
        writeFile(second() + "/en.json", R"({"editor_key": "Editor", "k": "second"})");
        writeFile(second() + "/zh-CN.json", R"({"editor_key": "编辑器"})");
    }

    QString root() const { return m_dir.filePath("main"); }
    QString second() const { return m_dir.filePath("editor"); }
    QString savedFile() const { return m_dir.filePath("state/locale.json"); }

    Localization::Settings settings(const AppLocale& start) const
    {
        return { AppConfig::supportedLocales(), { root(), second() }, { "en", {} }, start, savedFile() };
    }

    QTemporaryDir m_dir;
};

TEST_F(LocalizationTest, StartLocaleAppliesOnlyWhileNoneIsSaved)
{
    Localization localization;
    localization.initialize(settings({ "zh", "CN" }));
    EXPECT_EQ(localization.currentLocale().toLanguageTag(), QStringLiteral("zh-CN"));

    // setLocale saves en, so the restarted instance ignores its zh-CN start locale.
    EXPECT_TRUE(localization.setLocale({ "en", {} }));
    Localization restarted;
    restarted.initialize(settings({ "zh", "CN" }));
    EXPECT_EQ(restarted.currentLocale().toLanguageTag(), QStringLiteral("en"));
}

TEST_F(LocalizationTest, UnsupportedSavedLocaleFallsBackToStart)
{
    // A saved locale outside the supported list is ignored, and the start locale applies instead.
    writeFile(savedFile(), R"({"locale": "de-DE"})");
    Localization localization;
    localization.initialize(settings({ "zh", "CN" }));
    EXPECT_EQ(localization.currentLocale().toLanguageTag(), QStringLiteral("zh-CN"));
    EXPECT_FALSE(localization.setLocale({ "de", "DE" }));
}

TEST_F(LocalizationTest, LookupOrderAndPlaceholders)
{
    Localization localization;
    localization.initialize(settings({ "zh", "CN" }));
    // The main zh-CN file wins; only_en falls back to English; editor_key comes from the editor's
    // zh-CN file; an unknown key returns itself.
    EXPECT_EQ(localization.translate("k"), QStringLiteral("zh"));
    EXPECT_EQ(localization.translate("only_en"), QStringLiteral("English only"));
    EXPECT_EQ(localization.translate("editor_key"), QStringLiteral("编辑器"));
    EXPECT_EQ(localization.translate("missing_key"), QStringLiteral("missing_key"));
    // Substitution runs once over the original text: the value {name}{x} goes in literally and its
    // {x} is not replaced again.
    EXPECT_EQ(localization.translate("greeting", { { "name", "{name}{x}" }, { "x", "!" } }),
        QStringLiteral("你好 {name}{x}"));

    localization.setLocale({ "en", {} });
    // The first root wins over the editor's own files.
    EXPECT_EQ(localization.translate("k"), QStringLiteral("en"));
    EXPECT_EQ(localization.translate("greeting", { { "name", "Ann" } }), QStringLiteral("Hello Ann"));
    // Without arguments, the placeholder stays as written.
    EXPECT_EQ(localization.translate("greeting"), QStringLiteral("Hello {name}"));
}

TEST_F(LocalizationTest, ChangingLocaleNotifies)
{
    Localization localization;
    localization.initialize(settings({ "en", {} }));
    QStringList seen;
    QObject::connect(
        &localization, &Localization::localeChanged, [&](const AppLocale& locale) { seen << locale.toLanguageTag(); });
    localization.setLocale({ "ja", {} });
    // Setting the current locale again emits no second signal.
    localization.setLocale({ "ja", {} });
    EXPECT_EQ(seen, QStringList { "ja" });
    // Japanese has no file yet: every key comes from English.
    EXPECT_EQ(localization.translate("only_en"), QStringLiteral("English only"));
}

} // namespace
