// The single-sign-on pages: the SSO login page, the single-sign-on screen, the company-domain page
// with its alert page, and the troubleshooting dialog while it scans and once it has finished.

#include "app/plugins/sso_bridge/sso_bridge.h"
#include "app/screens/login/login_domain_page.h"
#include "app/screens/login/login_sso_page.h"
#include "app/screens/troubleshooting/troubleshooting_dialog.h"
#include "app/screens/view_common/alert_page_dialog.h"
#include "app/services/api/api_scanner.h"
#include "app/services/config/app_config.h"
#include "app/services/config/flavor_configuration.h"
#include "app/services/localization/localization.h"
#include "app/services/locator/service_locator.h"
#include "app/services/utility/completion.h"
#include "platform/engine/navigation/navigator.h"
#include "tests/screenshots/page_screenshot.h"
#include "tests/screenshots/ui_scenes.h"

#include <QLineEdit>

namespace vandrel::test_support {

namespace {

using services::ApiScanStatus;
using services::ApiStatus;
using services::translate;
using services::VandrelApi;

// Answers at once for the kinds before `stopAt` and never for that one; `down` fails.
class PicturedScanner : public services::ApiScanner {
public:
    PicturedScanner(std::shared_ptr<services::AppConfig> config, std::optional<VandrelApi> stopAt, VandrelApi down)
        : ApiScanner(std::move(config))
        , m_stopAt(stopAt)
        , m_down(down)
    {
    }
    QCoro::Task<ApiStatus> scan(VandrelApi api) override
    {
        if (m_stopAt == api) {
            services::Completion<ApiStatus> never;
            co_return co_await never;
        }
        co_return ApiStatus { api, api != m_down, ApiScanStatus::done };
    }
    void cancel() override { }

private:
    std::optional<VandrelApi> m_stopAt;
    VandrelApi m_down;
};

std::shared_ptr<services::AppConfig> registerServices(const QString& flavor)
{
    auto& locator = services::ServiceLocator::instance();
    locator.reset();
    auto config = std::make_shared<services::AppConfig>(flavor);
    config->setConfiguration(services::FlavorConfiguration::load(
        qEnvironmentVariable("VANDREL_SOURCE_DIR") + QStringLiteral("/config/") + flavor + QStringLiteral(".json")));
    locator.registerSingleton<services::AppConfig>(config);
    return config;
}

QImage render(const std::function<QWidget*()>& page, const std::function<void(engine::Navigator&)>& arrange = {})
{
    registerServices(QStringLiteral("GlobalDev"));
    const QImage image = PageScreenshot::render(page(), arrange, 300);
    services::ServiceLocator::instance().reset();
    return image;
}

services::CheckIdpResult implicitIdp()
{
    services::CheckIdpResult idp;
    idp.grantType = services::CheckIdpGrantType::OAuthImplicit;
    idp.providerId = QStringLiteral("oidc.acme");
    idp.loginUrl = QStringLiteral("https://idp.acme.example/authorize?state=s");
    idp.ssoLoginOnly = false;
    return idp;
}

UiScene troubleshootingScene(const QString& name, std::optional<VandrelApi> stopAt)
{
    return { name, [stopAt] {
                auto config = registerServices(QStringLiteral("GlobalDev"));
                services::ServiceLocator::instance().registerSingleton<services::ApiScanner>(
                    std::make_shared<PicturedScanner>(config, stopAt, VandrelApi::admin));
                const QImage image = PageScreenshot::render(
                    new screens::LoginDomainPage(),
                    [](engine::Navigator& navigator) { screens::TroubleshootingDialog::show(navigator.currentPage()); },
                    400);
                services::ServiceLocator::instance().reset();
                return image;
            } };
}

QList<UiScene> ssoScenes(const QString&, const QString&)
{
    QList<UiScene> scenes;
    scenes.append({ QStringLiteral("login_sso_page"), [] {
                       return render([] {
                           return new screens::LoginSsoPage(QStringLiteral("erin.editor@acme.example"), implicitIdp());
                       });
                   } });
    scenes.append({ QStringLiteral("sso_bridge_page"), [] {
                       return render([] {
                           app_plugins::SsoBridgeRequest request;
                           request.loginUrl = QStringLiteral("https://idp.acme.example/authorize?state=s");
                           // No window in the picture: the screen waits for the web view beside it.
                           return new app_plugins::SsoBridge(request, {}, [] { return nullptr; });
                       });
                   } });
    scenes.append({ QStringLiteral("login_domain_page"), [] {
                       return render([] {
                           auto* page = new screens::LoginDomainPage();
                           page->findChild<QLineEdit*>(QStringLiteral("login_domain_page__domain_input"))
                               ->setText(QStringLiteral("acme"));
                           return page;
                       });
                   } });
    scenes.append({ QStringLiteral("company_domain_alert_page"), [] {
                       return render([] {
                           return new screens::AlertPageDialog(translate(QStringLiteral("company_domain_dialog__title")),
                               translate(QStringLiteral("company_domain_dialog__message")),
                               translate(QStringLiteral("company_domain_dialog__back_to_login_button_caption")), {});
                       });
                   } });
    scenes.append(troubleshootingScene(QStringLiteral("troubleshooting_dialog_running"), VandrelApi::api));
    scenes.append(troubleshootingScene(QStringLiteral("troubleshooting_dialog_finished"), std::nullopt));
    return scenes;
}

const SceneProviderRegistration registration(&ssoScenes);

} // namespace

} // namespace vandrel::test_support
