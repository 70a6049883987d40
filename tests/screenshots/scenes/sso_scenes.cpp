// The single-sign-on pages: the SSO login page, the single-sign-on screen, the company-domain page
// with its alert page, and the troubleshooting dialog while it scans and once it has finished.

#include "app/plugins/sso_bridge/sso_bridge.h"
#include "app/screens/guard/alert_page_dialog.h"
#include "app/screens/login/login_domain_page.h"
#include "app/screens/login/login_sso_page.h"
#include "app/screens/troubleshooting/troubleshooting_dialog.h"
#include "app/services/api/api_scanner.h"
#include "app/services/config/app_config.h"
#include "app/services/config/flavor_configuration.h"
#include "app/services/localization/localization.h"
#include "app/services/locator/service_locator.h"
#include "app/services/utility/completion.h"
#include "app/views/common/activity_indicator.h"
#include "platform/engine/navigation/navigator.h"
#include "platform/plugins/web_view/qt_web_view_window.h"
#include "tests/screenshots/page_screenshot.h"
#include "tests/screenshots/ui_scenes.h"
#include "tests/support/wait_bound.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>

#include <unistd.h>

namespace vandrel::test_support {

namespace {

using services::ApiScanStatus;
using services::ApiStatus;
using services::translate;
using services::VandrelApi;

// Answers at once for the kinds before `stopAt` and never for that one; `down` fails.
class PicturedScanner : public services::ApiScanner {
public:
    // A `stopAt` of nullopt means no kind stalls, so every scan completes.
    PicturedScanner(std::shared_ptr<services::AppConfig> config, std::optional<VandrelApi> stopAt, VandrelApi down)
        : ApiScanner(std::move(config))
        , m_stopAt(stopAt)
        , m_down(down)
    {
    }
    QCoro::Task<ApiStatus> scan(VandrelApi api) override
    {
        // Comparing an empty optional with `api` gives false, so with no `stopAt` this branch is
        // never taken.
        if (m_stopAt == api) {
            // Nothing can complete this local, so the scan of the `stopAt` kind stays pending and
            // its row stays in progress.
            services::Completion<ApiStatus> never;
            co_return co_await never;
        }
        // Every other kind reports done at once, with the second field true for all kinds except
        // `m_down`.
        co_return ApiStatus { api, api != m_down, ApiScanStatus::done };
    }
    // Left empty; the stalled scan has no work of its own that could be stopped.
    void cancel() override { }

private:
    std::optional<VandrelApi> m_stopAt;
    VandrelApi m_down;
};

// Unlike the login scenes, the flavour name is used as the file name itself, so "GlobalDev" reads
// GlobalDev.json.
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

// Pictured once the page is shown.
QImage render(const std::function<QWidget*()>& page)
{
    // Always the GlobalDev flavour, whichever page is pictured.
    registerServices(QStringLiteral("GlobalDev"));
    const QImage image = PageScreenshot::render(page(), {}, &PageScreenshot::topmostShown);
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

// The troubleshooting dialog on top shows the scan in the state its picture is for: the kind it
// stops at being scanned (its row spins), or the whole scan ended (Retry is offered).
bool scanPictured(bool running)
{
    // Takes the root navigator's current page to be the dialog; the ready check calls this only
    // after shownOver(page) already holds.
    const QWidget* dialog = engine::Navigator::root()->currentPage();
    if (running) {
        // While running, the scan counts as pictured once any activity indicator in the dialog is
        // visible.
        const auto spinners = dialog->findChildren<screens::ActivityIndicator*>();
        return std::any_of(
            spinners.cbegin(), spinners.cend(), [](const QWidget* spinner) { return spinner->isVisible(); });
    }
    // Once finished, the scan counts as pictured when the Retry button exists and is enabled.
    const auto* retry = dialog->findChild<QPushButton*>(QStringLiteral("troubleshooting_dialog__retry_button"));
    return retry != nullptr && retry->isEnabled();
}

UiScene troubleshootingScene(const QString& name, std::optional<VandrelApi> stopAt)
{
    return { name, [stopAt] {
                auto config = registerServices(QStringLiteral("GlobalDev"));
                // admin is always the kind reported down. The scanner is registered after the
                // config and before the page is built, so the dialog finds both.
                services::ServiceLocator::instance().registerSingleton<services::ApiScanner>(
                    std::make_shared<PicturedScanner>(config, stopAt, VandrelApi::admin));
                auto* page = new screens::LoginDomainPage();
                const QImage image = PageScreenshot::render(
                    page,
                    [](engine::Navigator& navigator) { screens::TroubleshootingDialog::show(navigator.currentPage()); },
                    [page, stopAt] { return PageScreenshot::shownOver(page) && scanPictured(stopAt.has_value()); });
                services::ServiceLocator::instance().reset();
                return image;
            } };
}

QString peersDir()
{
    return qEnvironmentVariable("VANDREL_SOURCE_DIR") + QStringLiteral("/tests/peers");
}

// The web-view window on the certified provider's own login form (the npm peer of the tests).
QImage providerLoginForm()
{
    quint16 port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    const QString redirect = QStringLiteral("http://127.0.0.1:9/__/auth/handler");
    QProcess peer;
    // The peer's error output goes to this process's own stderr.
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(QStringLiteral("node"),
        { QDir(peersDir()).filePath(QStringLiteral("oidc_peer.mjs")), QString::number(port), redirect });
    // Polls by trying a loopback connection, waiting up to 200 ms per try, until the peer accepts
    // or kHangMs runs out.
    const bool up = QTest::qWaitFor(
        [port] {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            return socket.waitForConnected(200);
        },
        kHangMs);
    QImage image;
    // Chromium's sandbox refuses to start as root.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    // If the peer never came up, the image stays null and the fallback below is used.
    if (up) {
        platform::QtWebViewWindow window(QStringLiteral("Log in with SSO"));
        // Pictured at the size of every other scene.
        window.window()->resize(PageScreenshot::kWindowSize);
        bool formShown = false;
        QObject::connect(
            &window, &platform::WebViewWindow::navigationFinished, &window, [&formShown](const QUrl& url, bool ok) {
                // Latched: it turns true on the first successful navigation whose path starts with
                // "/interaction/", and later navigations cannot clear it.
                formShown = formShown || (ok && url.path().startsWith("/interaction/"));
            });
        // The port is filled into the authorize URL, and the percent-encoded redirect is appended
        // as its last parameter.
        window.launch(QUrl(QStringLiteral("http://127.0.0.1:%1/auth?client_id=vandrel-implicit-client&response_type="
                                          "id_token&scope=openid+email&state=s&nonce=n&redirect_uri=")
                               .arg(port)
            + QString::fromLatin1(QUrl::toPercentEncoding(redirect))));
        // Loaded is not yet painted: the picture is taken once the window shows more than its
        // blank background.
        const auto painted = [&window, &image] {
            // Each poll grabs the window again, so `image` always holds the latest grab.
            image = window.window()->grab().toImage();
            const QRgb first = image.isNull() ? 0 : image.pixel(0, 0);
            // Samples every fourth pixel in each direction against the top-left one; a 400x300
            // grab gives 100x75 samples. A null grab has zero width and height, so it returns
            // false.
            for (int y = 0; y < image.height(); y += 4) {
                for (int x = 0; x < image.width(); x += 4) {
                    if (image.pixel(x, y) != first) {
                        return true;
                    }
                }
            }
            return false;
        };
        // The two waits run in order, first for the form's navigation and then for paint. If
        // either times out, `image` is cleared so that the fallback applies.
        if (!QTest::qWaitFor([&formShown] { return formShown; }, kHangMs) || !QTest::qWaitFor(painted, kHangMs)) {
            image = QImage();
        }
    }
    // The peer is asked to stop and given up to 5000 ms to exit.
    peer.terminate();
    peer.waitForFinished(5000);
    // Reached when the peer never came up, never showed the form, or never painted.
    if (image.isNull()) {
        // Without the provider the picture shows the screen that waits for it.
        return render(
            [] { return new app_plugins::SsoBridge(app_plugins::SsoBridgeRequest {}, {}, [] { return nullptr; }); });
    }
    return image;
}

QList<UiScene> ssoScenes(const QString&, const QString&)
{
    QList<UiScene> scenes;
    // The provider scene is only listed when the peer's oidc-provider dependency is installed
    // under the peers folder.
    if (QFile::exists(peersDir() + QStringLiteral("/node_modules/oidc-provider/package.json"))) {
        scenes.append({ QStringLiteral("sso_web_view_provider_login"), &providerLoginForm });
    }
    scenes.append({ QStringLiteral("login_sso_page"), [] {
                       return render([] {
                           return new screens::LoginSsoPage(QStringLiteral("erin.editor@acme.example"), implicitIdp());
                       });
                   } });
    // The bridge's window factory returns nullptr, so the screen waits for the web view beside it.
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
                           // The field is found by its object name and filled before the picture,
                           // so the page shows a typed domain.
                           page->findChild<QLineEdit*>(QStringLiteral("login_domain_page__domain_input"))
                               ->setText(QStringLiteral("acme"));
                           return page;
                       });
                   } });
    scenes.append({ QStringLiteral("company_domain_alert_page"), [] {
                       return render([] {
                           return new screens::AlertPageDialog(
                               translate(QStringLiteral("company_domain_dialog__title")),
                               translate(QStringLiteral("company_domain_dialog__message")),
                               translate(QStringLiteral("company_domain_dialog__back_to_login_button_caption")), {});
                       });
                   } });
    // Stalls at the api kind, so the running picture shows that row still scanning.
    scenes.append(troubleshootingScene(QStringLiteral("troubleshooting_dialog_running"), VandrelApi::api));
    // No kind stalls, so the scan finishes and the picture waits for Retry.
    scenes.append(troubleshootingScene(QStringLiteral("troubleshooting_dialog_finished"), std::nullopt));
    return scenes;
}

// Built during static initialisation, which hands ssoScenes to the scene registry.
const SceneProviderRegistration registration(&ssoScenes);

} // namespace

} // namespace vandrel::test_support
