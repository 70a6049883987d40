// The splash page with its update dialog and the pages of the password login chain.

#include "app/screens/login/login_email_page.h"
#include "app/screens/login/login_forgot_page.h"
#include "app/screens/login/login_password_page.h"
#include "app/screens/splash/splash_page.h"
#include "app/screens/splash/update_progress_dialog.h"
#include "app/services/api/config_api.h"
#include "app/services/config/app_config.h"
#include "app/services/config/flavor_configuration.h"
#include "app/services/localization/localization.h"
#include "app/services/locator/service_locator.h"
#include "app/services/utility/completion.h"
#include "app/views/common/message_dialog.h"
#include "platform/engine/navigation/navigator.h"
#include "tests/screenshots/page_screenshot.h"
#include "tests/screenshots/ui_scenes.h"

#include <QLineEdit>

namespace vandrel::test_support {

namespace {

using services::translate;
using services::UpdateProgress;

// Settings that never arrive keep the splash page on screen for its picture.
class PendingConfigApi : public services::ConfigApi {
public:
    // Whether the start-up has come to the settings that keep it waiting.
    bool waited() const { return m_waited; }

    // These overrides answer at once with no value, so start-up steps that ask for them pass
    // straight through; of all the queries, only getMinimumVersionNumber holds its caller.
    QCoro::Task<std::optional<QStringList>> getInputLanguageCodeList() override { co_return std::nullopt; }
    QCoro::Task<std::optional<services::AiLanguageCodeList>> getAiLanguageCodeList() override
    {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<qint64>> getMinimumVersionNumber() override
    {
        // Set before suspending, so waited() turns true as soon as a caller reaches this query,
        // even though the query itself never finishes.
        m_waited = true;
        // Nothing outside this coroutine can reach this local completion, so awaiting it suspends
        // the coroutine for good and keeps the splash page waiting on screen.
        services::Completion<std::optional<qint64>> never;
        co_return co_await never;
    }
    QCoro::Task<std::optional<services::LanguageDictionary>> getLanguageDictionary() override
    {
        co_return std::nullopt;
    }
    QString downloadMinimumVersionUrl() const override { return {}; }
    QCoro::Task<std::optional<QString>> downloadMinimumVersion(ProgressCallback) override { co_return std::nullopt; }

private:
    // Only ever goes from false to true; the ready check in renderSplash polls it.
    bool m_waited = false;
};

// The services the pages look up while they are pictured, for the given flavour.
std::shared_ptr<PendingConfigApi> registerServices(const QString& flavor)
{
    // The locator is shared process-wide, so it is emptied first to keep services from an earlier
    // scene out of this one.
    auto& locator = services::ServiceLocator::instance();
    locator.reset();
    auto config = std::make_shared<services::AppConfig>(flavor);
    // Any flavour starting with "China" reads ChinaDev.json and every other one reads
    // GlobalDev.json. For example, "GlobalProd" loads GlobalDev.json, while the AppConfig still
    // carries the name "GlobalProd".
    const QString file
        = flavor.startsWith(QLatin1String("China")) ? QStringLiteral("ChinaDev") : QStringLiteral("GlobalDev");
    // The path comes from VANDREL_SOURCE_DIR; if that variable is unset, the path starts at
    // "/config/".
    config->setConfiguration(services::FlavorConfiguration::load(
        qEnvironmentVariable("VANDREL_SOURCE_DIR") + QStringLiteral("/config/") + file + QStringLiteral(".json")));
    locator.registerSingleton<services::AppConfig>(config);
    // Returned so that callers can poll waited(); the locator holds a second shared owner.
    auto configApi = std::make_shared<PendingConfigApi>();
    locator.registerSingleton<services::ConfigApi>(configApi);
    return configApi;
}

// Pictured once the page, or the dialog the arrangement opened over it, is shown.
QImage renderWithServices(const QString& flavor, const std::function<QWidget*()>& page,
    const std::function<void(engine::Navigator&)>& arrange = {})
{
    // The returned API is not needed because these pages are pictured as soon as the topmost
    // widget is shown.
    registerServices(flavor);
    // page() runs only after registration, so the page's constructor can already look up the
    // services.
    const QImage image = PageScreenshot::render(page(), arrange, &PageScreenshot::topmostShown);
    // Emptied after the picture so that the next scene starts from a bare locator.
    services::ServiceLocator::instance().reset();
    return image;
}

// The splash page waits for the settings before anything else: pictured once it does, with the
// dialog the arrangement opened over it shown.
QImage renderSplash(const QString& flavor, const std::function<void(engine::Navigator&)>& arrange = {})
{
    const auto configApi = registerServices(flavor);
    auto* page = new screens::SplashPage();
    // Whether an arrangement was given is captured as `dialog`. With one, the picture waits for a
    // widget shown over the splash page; without one, it waits for the topmost widget. Both cases
    // also need the start-up to have reached the stalled query.
    const QImage image = PageScreenshot::render(page, arrange, [configApi, page, dialog = bool(arrange)] {
        return configApi->waited() && (dialog ? PageScreenshot::shownOver(page) : PageScreenshot::topmostShown());
    });
    services::ServiceLocator::instance().reset();
    return image;
}

// The same address is used by every login page scene, so their pictures agree.
QString sampleEmail()
{
    return QStringLiteral("erin.editor@localcloud.test");
}

// Every update scene runs the GlobalProd flavour, which still loads GlobalDev.json through
// registerServices.
UiScene updateScene(const QString& name, UpdateProgress progress)
{
    return { name, [progress] {
                return renderSplash(QStringLiteral("GlobalProd"), [progress](engine::Navigator& navigator) {
                    // The notifier is built already holding `progress`, so the dialog opens at
                    // that stage.
                    auto notifier = std::make_shared<screens::UpdateProgressDialog::Notifier>(progress);
                    screens::UpdateProgressDialog(navigator.currentPage(), notifier, {}, {}).show();
                });
            } };
}

// Both the locale tag and the work folder are ignored here.
QList<UiScene> loginScenes(const QString&, const QString&)
{
    QList<UiScene> scenes;
    scenes.append({ QStringLiteral("splash_page"), [] { return renderSplash(QStringLiteral("GlobalDev")); } });
    scenes.append({ QStringLiteral("splash_new_version_dialog"), [] {
                       return renderSplash(QStringLiteral("GlobalProd"), [](engine::Navigator& navigator) {
                           // In this call the message comes before the title.
                           screens::MessageDialog::show(navigator.currentPage(),
                               translate(QStringLiteral("splash_page__new_version_dialog_message")),
                               translate(QStringLiteral("splash_page__new_version_dialog_title")), std::nullopt,
                               translate(QStringLiteral("splash_page__new_version_dialog_button_caption")));
                       });
                   } });
    scenes.append(updateScene(QStringLiteral("update_progress_dialog_prepare"), UpdateProgress::prepare()));
    // 42 MiB of 100 MiB, that is 44,040,192 of 104,857,600 bytes, so the dialog is pictured
    // partway through a download.
    scenes.append(updateScene(QStringLiteral("update_progress_dialog_download"),
        UpdateProgress::downloadFile(42 * 1024 * 1024, 100 * 1024 * 1024)));
    scenes.append(updateScene(QStringLiteral("update_progress_dialog_open_file"), UpdateProgress::openFile()));
    scenes.append(updateScene(QStringLiteral("update_progress_dialog_error"),
        UpdateProgress::errorOf(QStringLiteral("https://public.vandrel.example/app/VandrelWindowsCapture.zip"),
            services::AppError { 801, translate(QStringLiteral("error_801_update_failed_network")) })));
    scenes.append({ QStringLiteral("login_email_page_global"), [] {
                       return renderWithServices(QStringLiteral("GlobalDev"), [] {
                           auto* page = new screens::LoginEmailPage(sampleEmail());
                           return page;
                       });
                   } });
    // The same page as the scene above, but the China flavour makes registerServices load
    // ChinaDev.json.
    scenes.append({ QStringLiteral("login_email_page_china"), [] {
                       return renderWithServices(
                           QStringLiteral("ChinaDev"), [] { return new screens::LoginEmailPage(sampleEmail()); });
                   } });
    scenes.append({ QStringLiteral("login_password_page"), [] {
                       return renderWithServices(QStringLiteral("GlobalDev"), [] {
                           auto* page = new screens::LoginPasswordPage(sampleEmail());
                           // The field is found by its object name, so renaming that object in the
                           // page breaks this scene.
                           page->findChild<QLineEdit*>(QStringLiteral("login_password_page__password_input"))
                               ->setText(QStringLiteral("password"));
                           return page;
                       });
                   } });
    scenes.append({ QStringLiteral("login_forgot_page"), [] {
                       return renderWithServices(
                           QStringLiteral("GlobalDev"), [] { return new screens::LoginForgotPage(sampleEmail()); });
                   } });
    return scenes;
}

// Built during static initialisation, which hands loginScenes to the scene registry.
const SceneProviderRegistration registration(&loginScenes);

} // namespace

} // namespace vandrel::test_support
