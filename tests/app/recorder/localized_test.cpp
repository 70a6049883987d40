// The recorder's own string table, chosen by its own locale.

#include "app/recorder/localized.h"
#include "app/recorder/recorder_localized.h"

#include <QList>
#include <QStringList>
#include <gtest/gtest.h>

using namespace vandrel::recorder;
using vandrel::services::AppLocale;

namespace {

class LocalizedTest : public ::testing::Test {
protected:
    // The locale set by setLocale outlives a test, so each one ends by going back to English with
    // no country.
    void TearDown() override { RecorderLocalized::setLocale({ QStringLiteral("en"), QString() }); }
};

} // namespace

TEST_F(LocalizedTest, EnglishUntilALocaleIsSet)
{
    // Under English with no country the key gives its English text.
    EXPECT_EQ(Localized::string(QStringLiteral("recorder__back")), QStringLiteral("Back"));
}

TEST_F(LocalizedTest, LocaleChoosesTheTableByLanguageAndCountry)
{
    struct Case {
        AppLocale locale;
        QString key;
        QString text;
    };
    // A table is chosen by language and country together; when no table or no entry fits, the
    // lookup returns the key itself.
    const QList<Case> cases {
        { { "zh", "CN" }, "recorder__back", QStringLiteral("返回") },
        { { "zh", "CN" }, "recorder__no_enough_battery_desc",
            QStringLiteral("点击“确定”以保存录制的视频，点击“取消”以丢弃视频。") },
        { { "zh", "CN" }, "recorder__no_free_space_desc",
            QStringLiteral("点击\"确定\"以保存录制的视频，点击\"取消\"以丢弃视频。") },
        // The parts were not saved: they are kept there.
        { { "zh", "CN" }, "recorder__unsaved_parts_kept_in", QStringLiteral("未能保存的录制片段保留在：") },
        { { "fr", "CA" }, "recorder__cancel", QStringLiteral("Écarter") },
        { { "es", "MX" }, "recorder__rotate_device_part_2", QStringLiteral(", gira tu dispositivo.") },
        { { "ja", "" }, "recorder__no_enough_battery_desc",
            QStringLiteral(
                "録画したビデオを保存する場合は「OK」を、破棄する場合は「キャンセル」をクリックしてください。") },
        { { "ko", "" }, "recorder__time_left_msg", QStringLiteral("남은 %d 분") },
        { { "ru", "" }, "recorder__ok", QStringLiteral("Подтвердить") },
        { { "pt", "BR" }, "recorder__cancel_confirm_msg_part_1", QStringLiteral("Você vai ") },
        { { "en", "" }, "recorder__cancel_confirm_msg_part_1", QStringLiteral("You're going to ") },
        // Another language, or another country of a known language: no table.
        { { "de", "" }, "recorder__back", QStringLiteral("recorder__back") },
        { { "zh", "TW" }, "recorder__back", QStringLiteral("recorder__back") },
        { { "en", "US" }, "recorder__back", QStringLiteral("recorder__back") },
        // A key no table holds.
        { { "en", "" }, "recorder__unknown", QStringLiteral("recorder__unknown") },
        { { "ja", "" }, "recorder__unknown", QStringLiteral("recorder__unknown") },
    };
    for (const auto& c : cases) {
        RecorderLocalized::setLocale(c.locale);
        // A failure prints the locale's language tag and the key.
        EXPECT_EQ(Localized::string(c.key), c.text)
            << c.locale.toLanguageTag().toStdString() << " " << c.key.toStdString();
    }
}

TEST_F(LocalizedTest, EveryTableHoldsEveryKey)
{
    // Keys every table must hold; since a miss returns the key, a result equal to it means that
    // key is absent.
    const QStringList keys { "recorder__40_minutes_limit", "recorder__back", "recorder__be_ready", "recorder__cancel",
        "recorder__cancel_confirm_msg_part_1", "recorder__cancel_confirm_msg_part_2",
        "recorder__cancel_confirm_msg_part_3", "recorder__cancel_confirm_title", "recorder__no",
        "recorder__no_enough_battery_desc", "recorder__no_enough_battery_title", "recorder__no_free_space_desc",
        "recorder__no_free_space_title", "recorder__ok", "recorder__rotate_device_part_1",
        "recorder__rotate_device_part_2", "recorder__saving_video", "recorder__time_left_msg", "recorder__yes_im_sure",
        "recorder__please_wait" };
    // The eight tags are the language and country pairs that have tables in the previous test.
    for (const auto& tag : { "en", "zh-CN", "es-MX", "fr-CA", "pt-BR", "ru", "ja", "ko" }) {
        // The parsed locale is dereferenced directly, so each of these tags must parse.
        RecorderLocalized::setLocale(*AppLocale::fromLanguageTag(QString::fromLatin1(tag)));
        for (const auto& key : keys) {
            EXPECT_NE(Localized::string(key), key) << tag << " " << key.toStdString();
        }
    }
}
