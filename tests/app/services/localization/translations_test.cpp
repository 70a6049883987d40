// The translation files: every key the code names is in English, every locale has exactly the
// English keys, placeholders match the English text's, and every UI locale has its file.

#include "app/services/api/vandrel_api.h"
#include "app/services/config/app_config.h"
#include "app/services/localization/localization.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace vandrel::services;

namespace {

QString sourceDir()
{
    return qEnvironmentVariable("VANDREL_SOURCE_DIR");
}

QString translationsDir()
{
    return sourceDir() + QStringLiteral("/assets/translations");
}

// The timeline editor keeps its texts in files of its own, read after the application's.
QString timelineEditorTranslationsDir()
{
    return sourceDir() + QStringLiteral("/assets/timeline_editor/translations");
}

QJsonObject readLocaleFile(const QString& dir, const QString& tag)
{
    QFile file(dir + QLatin1Char('/') + tag + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no translation file for " << tag.toStdString();
        return {};
    }
    QJsonParseError error {};
    const auto document = QJsonDocument::fromJson(file.readAll(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << tag.toStdString() << ": " << error.errorString().toStdString();
    EXPECT_TRUE(document.isObject()) << tag.toStdString();
    return document.object();
}

QJsonObject readLocale(const QString& tag)
{
    auto texts = readLocaleFile(translationsDir(), tag);
    const auto editor = readLocaleFile(timelineEditorTranslationsDir(), tag);
    for (auto it = editor.begin(); it != editor.end(); ++it) {
        if (!texts.contains(it.key())) {
            texts.insert(it.key(), it.value());
        }
    }
    return texts;
}

QSet<QString> placeholders(const QString& text)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{([A-Za-z0-9_]+)\\}"));
    QSet<QString> names;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        names.insert(it.next().captured(1));
    }
    return names;
}

// Keys the code names: literals handed to translate(), and error-text keys wherever they stand.
QSet<QString> keysUsedInCode()
{
    static const QRegularExpression translateCall(
        QStringLiteral(R"re(translate\(\s*(?:(?:QStringLiteral|QString|u8?)\(\s*"([^"]+)"\s*\)|"([^"]+)")\s*[,)])re"));
    static const QRegularExpression errorKey(QStringLiteral(R"re("(error_[0-9]{3}_[a-z0-9_]+)")re"));
    QSet<QString> keys;
    for (const QString folder : { "app", "platform" }) {
        QDirIterator it(
            sourceDir() + QLatin1Char('/') + folder, { "*.cpp", "*.h" }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly)) {
                continue;
            }
            const QString text = QString::fromUtf8(file.readAll());
            for (const auto* pattern : { &translateCall, &errorKey }) {
                for (auto it = pattern->globalMatch(text); it.hasNext();) {
                    const auto match = it.next();
                    keys.insert(match.captured(1).isEmpty() ? match.captured(2) : match.captured(1));
                }
            }
        }
    }
    return keys;
}

TEST(Translations, EveryKeyTheCodeNamesIsInEnglish)
{
    const auto english = readLocale(QStringLiteral("en"));
    const auto used = keysUsedInCode();
    for (const auto& key : used) {
        EXPECT_TRUE(english.contains(key)) << "en.json lacks " << key.toStdString();
    }
    // The service kinds' names are built from the kind's name.
    for (const auto api : kAllVandrelApis) {
        const QString key = QStringLiteral("vandrel_api__") + vandrelApiName(api).toLower() + QStringLiteral("_title");
        EXPECT_TRUE(english.contains(key)) << "en.json lacks " << key.toStdString();
    }
}

TEST(Translations, EveryLocaleHasOnlyEnglishKeysWithTheSamePlaceholders)
{
    const auto english = readLocale(QStringLiteral("en"));
    for (const auto& locale : AppConfig::supportedLocales()) {
        const QString tag = locale.toLanguageTag();
        SCOPED_TRACE(tag.toStdString());
        const auto texts = readLocale(tag);
        EXPECT_FALSE(texts.isEmpty());
        for (auto it = texts.constBegin(); it != texts.constEnd(); ++it) {
            EXPECT_TRUE(it.value().isString()) << it.key().toStdString();
            if (!english.contains(it.key())) {
                ADD_FAILURE() << tag.toStdString() << ".json has a key en.json lacks: " << it.key().toStdString();
                continue;
            }
            EXPECT_EQ(placeholders(it.value().toString()), placeholders(english.value(it.key()).toString()))
                << it.key().toStdString();
        }
    }
}

// A key only English has would show English text in the middle of another language. (A text may
// be empty where the language's grammar leaves a sentence part out.)
TEST(Translations, EveryLocaleHasEveryEnglishKey)
{
    const auto english = readLocale(QStringLiteral("en"));
    for (const auto& locale : AppConfig::supportedLocales()) {
        const QString tag = locale.toLanguageTag();
        const auto texts = readLocale(tag);
        for (auto it = english.constBegin(); it != english.constEnd(); ++it) {
            EXPECT_TRUE(texts.contains(it.key())) << tag.toStdString() << ".json lacks " << it.key().toStdString();
        }
    }
}

// Where English uses one word for several keys, they name one thing (the troubleshooting
// dialog, its button in settings and on the error dialog): a user who reads two words looks for
// two things. A page title may still differ from the caption of the button that acts, as a noun
// differs from a verb in many languages.
TEST(Translations, OneThingHasOneNameInEveryLocale)
{
    const auto english = readLocale(QStringLiteral("en"));
    QHash<QString, QStringList> keysByText;
    for (auto it = english.constBegin(); it != english.constEnd(); ++it) {
        const QString kind
            = it.key().endsWith(QStringLiteral("__title")) ? QStringLiteral("title") : QStringLiteral("other");
        keysByText[kind + QLatin1Char('|') + it.value().toString()].append(it.key());
    }
    for (const auto& locale : AppConfig::supportedLocales()) {
        const QString tag = locale.toLanguageTag();
        const auto texts = readLocale(tag);
        for (auto group = keysByText.constBegin(); group != keysByText.constEnd(); ++group) {
            const auto& keys = group.value();
            for (const auto& key : keys) {
                EXPECT_EQ(texts.value(key).toString(), texts.value(keys.first()).toString())
                    << tag.toStdString() << ": " << key.toStdString() << " and " << keys.first().toStdString()
                    << " say one English text in two ways";
            }
        }
    }
}

TEST(Translations, ErrorTextsOfTheSignInAndCreateFlowsExistInEveryLocale)
{
    const QStringList errorKeys = { "error_200_invalid_email", "error_201_user_or_password_wrong",
        "error_202_network_failed", "error_203_login_failed", "error_204_password_recovery_failed",
        "error_205_no_create_account_by_sso", "error_206_login_session_expired", "error_207_login_method_not_supported",
        "error_208_account_not_allow_upload_video", "error_300_workflow_language_empty",
        "error_301_authorized_workspace_empty", "error_320_video_thumbnail_creation_undone",
        "error_321_no_workflow_language_select", "error_322_no_workspace_select", "error_700_not_enough_disk_space",
        "error_701_ffmpeg_initialization_failed", "error_702_ffmpeg_extract_thumbnail_failed",
        "error_703_ffmpeg_cut_video_failed", "error_704_ffmpeg_merge_video_failed",
        "error_800_update_failed_disk_space", "error_801_update_failed_network" };
    for (const auto& locale : AppConfig::supportedLocales()) {
        const auto texts = readLocale(locale.toLanguageTag());
        for (const auto& key : errorKeys) {
            EXPECT_FALSE(texts.value(key).toString().trimmed().isEmpty())
                << locale.toLanguageTag().toStdString() << " lacks " << key.toStdString();
        }
    }
}

} // namespace
