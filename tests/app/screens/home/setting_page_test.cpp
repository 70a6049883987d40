// Settings on the real services: the switches land in the local store on disk, the UI language
// re-translates open pages and survives a restart, the legal documents leave the application, and
// logout ends on a plain login page with an empty queue.

#include "tests/app/screens/home/home_suite.h"
#include "tests/app/screens/recording_url_launcher.h"

#include "app/screens/home/home_page.h"
#include "app/screens/settings/setting_page.h"
#include "app/screens/settings/setting_page_state.h"
#include "app/screens/settings/setting_select_ui_language_page.h"
#include "app/screens/task_list/task_page.h"
#include "app/services/storage/secure_local_storage.h"
#include "app/views/common/app_bar.h"
#include "tests/support/await_task.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

using vandrel::test_support::awaitTask;
using vandrel::test_support::RecordingUrlLauncher;

namespace vandrel::home_test {
namespace {

using namespace services;
using screens::SettingPage;
using screens::SettingPageState;

// Each test here starts signed in as the editor account, on top of the base fixture's reset
// localcloud and English texts.
class SettingPageTest : public HomeSuite {
protected:
    void SetUp() override
    {
        HomeSuite::SetUp();
        signIn(cloud().editor());
    }
    void TearDown() override
    {
        // Re-applies English with no saved-locale file before the base teardown, so the shared
        // Localization instance no longer points at the language test's file, whose temporary
        // directory is removed when that test ends.
        useEnglish();
        HomeSuite::TearDown();
    }

    // What a fresh start of the program reads back from the store on disk.
    std::optional<bool> storedSwitch(const QString& key) const
    {
        // A separate storage built from the same config, not the located repository, so the value
        // comes back from disk rather than from what the repository holds in memory; an empty
        // optional means the key was never stored.
        auto storage = SecureLocalStorage::create(*config);
        return awaitTask(storage->getBool(key), "getBool");
    }

    // Pushes the page over whatever is on top; find() then reaches its widgets through the
    // navigator's children.
    template <typename T> T* open()
    {
        auto* page = new T;
        navigator->pushRoute(page);
        return page;
    }
};

TEST_F(SettingPageTest, ShowsTheUserAndKeepsTheSwitchesInTheLocalStore)
{
    auto* page = open<SettingPage>();
    EXPECT_EQ(find<QLabel>("setting_page__user_name")->text(), "Erin Editor");
    EXPECT_EQ(find<QLabel>("setting_page__user_email")->text(), cloud().editor().email);
    // Only the prefix is checked: the version followed by the flavor name given to AppConfig in
    // the base SetUp.
    EXPECT_TRUE(find<QLabel>("setting_page__version_text")->text().startsWith("4.31.4 GlobalDev"));
    EXPECT_EQ(find<QLabel>("setting_page__language_value")->text(), "English");

    auto* highLoad = find<QAbstractButton>("setting_page__highload_switch");
    auto* saveGallery = find<QAbstractButton>("setting_page__save_gallery_switch");
    auto* newEditor = find<QAbstractButton>("setting_page__new_video_editor_switch");
    // Defaults for a user who never stored a choice.
    EXPECT_FALSE(highLoad->isChecked());
    EXPECT_TRUE(saveGallery->isChecked());
    // Saving to the gallery shows as on but cannot be changed by the user.
    EXPECT_FALSE(saveGallery->isEnabled());
    EXPECT_TRUE(newEditor->isChecked());

    highLoad->click();
    newEditor->click();
    // Waits only for the value of the later click to reach disk, then reads the high-load key
    // once.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return storedSwitch("ProfileRepository_IsNewVideoEditorEnable") == std::optional(false); }, 5000));
    EXPECT_EQ(storedSwitch("ProfileRepository_IsHighLoadUploadEnable"), std::optional(true));
    EXPECT_TRUE(locate<ProfileRepository>()->isHighLoadUploadEnable());
    EXPECT_FALSE(locate<ProfileRepository>()->isNewVideoEditorEnable());
    EXPECT_TRUE(highLoad->isChecked());
    EXPECT_FALSE(newEditor->isChecked());
    (void)page;
}

// An assistive tool turns a switch through its toggle action, which changes it without a click.
TEST_F(SettingPageTest, SwitchesTurnedByAnAssistiveToolAreKeptToo)
{
    open<SettingPage>();
    for (const char* name : { "setting_page__highload_switch", "setting_page__new_video_editor_switch" }) {
        // Both the accessible interface and its action interface must exist, or the toggle below
        // could not be sent.
        auto* accessible = QAccessible::queryAccessibleInterface(find<QAbstractButton>(name));
        ASSERT_NE(accessible, nullptr);
        ASSERT_NE(accessible->actionInterface(), nullptr);
        accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return storedSwitch("ProfileRepository_IsNewVideoEditorEnable") == std::optional(false); }, 5000));
    EXPECT_EQ(storedSwitch("ProfileRepository_IsHighLoadUploadEnable"), std::optional(true));
    EXPECT_TRUE(locate<ProfileRepository>()->isHighLoadUploadEnable());
    EXPECT_FALSE(locate<ProfileRepository>()->isNewVideoEditorEnable());
    EXPECT_FALSE(find<QAbstractButton>("setting_page__new_video_editor_switch")->isChecked());
}

TEST_F(SettingPageTest, ChosenLanguageRetranslatesOpenPagesAndIsKeptForTheNextStart)
{
    // The temporary directory holds the saved-locale file, so the choice is written there and read
    // back by the second initialize below.
    QTemporaryDir saved;
    const QString root = qEnvironmentVariable("VANDREL_SOURCE_DIR") + QStringLiteral("/assets/translations");
    const QString savedFile = saved.filePath("locale.json");
    Localization::instance().initialize({ AppConfig::supportedLocales(), { root }, { QStringLiteral("en"), {} },
        { QStringLiteral("en"), {} }, savedFile });

    // Home goes under the settings pages so the test can check that a page not on top is
    // re-translated too.
    auto* home = new screens::HomePage;
    navigator->clearAndShowRoute(home);
    open<SettingPage>();
    auto* languagePage = open<screens::SettingSelectUiLanguagePage>();
    const auto rows = languagePage->findChildren<QAbstractButton*>("setting_select_ui_language_page__language");
    // Eight language rows, with exactly one of them marked as the current choice.
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(languagePage->findChildren<QLabel*>("setting_select_ui_language_page__check").size(), 1);
    QAbstractButton* chinese = nullptr;
    for (auto* row : rows) {
        // Rows are told apart by their localeTag property, not by their text, which depends on the
        // language shown.
        if (row->property("localeTag").toString() == "zh-CN") {
            chinese = row;
        }
    }
    ASSERT_NE(chinese, nullptr);
    chinese->click();
    // Choosing a language closes the language page and returns to settings.
    ASSERT_TRUE(waitForPage("setting_page"));

    // Every open page shows the new language at once: settings on top, home beneath it.
    EXPECT_EQ(find<QLabel>("setting_page__language_value")->text(), QString::fromUtf8("中文"));
    EXPECT_EQ(navigator->currentPage()->findChild<screens::AppBar*>()->titleLabel()->text(), QString::fromUtf8("设置"));
    EXPECT_TRUE(
        home->findChild<QAbstractButton*>("home_page__gallery_button")->text() == QString::fromUtf8("导入视频"));

    // The next start restores the choice.
    Localization::instance().initialize({ AppConfig::supportedLocales(), { root }, { QStringLiteral("en"), {} },
        { QStringLiteral("en"), {} }, savedFile });
    // The second initialize passes the same saved file and English defaults, yet the locale read
    // back is Chinese, so the stored choice wins over the defaults.
    EXPECT_EQ(Localization::instance().currentLocale().toLanguageTag(), "zh-CN");
}

// A flavor name and whether that region shows the legal rows on the settings page.
struct LegalCase {
    const char* flavor;
    bool shown;
};

class SettingLegal : public SettingPageTest, public testing::WithParamInterface<LegalCase> { };

TEST_P(SettingLegal, LegalDocumentsOpenOutsideTheApplicationInTheChinaRegionOnly)
{
    auto launcher = std::make_shared<RecordingUrlLauncher>();
    auto region = std::make_shared<AppConfig>(QString(GetParam().flavor));
    region->setConfiguration(FlavorConfiguration::load(cloud().flavorConfigPath(GetParam().flavor)));
    // Replaces the GlobalDev config from SetUp before the state is built, so the state reads the
    // flavor under test.
    ServiceLocator::instance().registerSingleton<AppConfig>(region);
    auto* page = new QWidget;
    navigator->pushRoute(page);
    // The state is driven directly on a bare page, without the settings page's widgets.
    SettingPageState state(page, launcher);
    EXPECT_EQ(state.showsLegalRows(), GetParam().shown);
    // Both clicks launch in every region; only whether the rows are shown differs.
    state.privacyPolicyClick();
    state.privacyAgreementClick();
    ASSERT_EQ(launcher->launched.size(), 2);
    // The document links are built from the localcloud address given by the flavor file.
    const QString publicHost = cloud().baseUrl() + "/public";
    EXPECT_EQ(launcher->launched[0].toString(), publicHost + "/policies/privacy-policy-v20211201-capture.html");
    EXPECT_EQ(launcher->launched[1].toString(), publicHost + "/policies/user-agreement-v220211201-capture.html");
}

INSTANTIATE_TEST_SUITE_P(Regions, SettingLegal,
    testing::Values(LegalCase { "GlobalDev", false }, LegalCase { "ChinaDev", true }),
    [](const auto& info) { return std::string(info.param.flavor); });

TEST_F(SettingPageTest, LogoutEndsOnAPlainLoginPageWithAnEmptyQueue)
{
    // Home, the task list and settings are stacked, so a route count of one afterwards shows the
    // whole stack was replaced by the login page.
    navigator->clearAndShowRoute(new screens::HomePage);
    open<screens::TaskPage>();
    open<SettingPage>();
    find<QAbstractButton>("setting_page__logout_button")->click();
    ASSERT_TRUE(waitForLoginPage());
    // A logout the user asked for opens no logged-out notice, unlike a session that ends on its
    // own.
    EXPECT_FALSE(loggedOutNoticeShown());
    EXPECT_TRUE(find<QLineEdit>("login_email_page__email_input")->text().isEmpty());
    EXPECT_EQ(navigator->routeCount(), 1);
    EXPECT_TRUE(locate<TaskRepository>()->tasks().isEmpty());
    EXPECT_FALSE(locate<AuthHandler>()->isSignedIn());
}

} // namespace
} // namespace vandrel::home_test
