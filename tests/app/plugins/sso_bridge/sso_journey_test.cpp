// The login chain of the program's composition root through single sign-on: the real web view on
// the certified OpenID provider (Global) or localcloud's identity service (China), the credential
// handed to the admin host and the identity service of localcloud, and home at the end.

#include "app/services/auth/cloud_platform_options.h"
#include "app/services/config/app_config.h"
#include "app/services/config/flavor_configuration.h"
#include "app/services/localization/localization.h"
#include "app/services/locator/service_locator.h"
#include "app/services/network/network_monitor_impl.h"
#include "app/services/storage/aes_cipher.h"
#include "app/vandrel_app.h"
#include "platform/cloud/firebase_app.h"
#include "tests/app/plugins/sso_bridge/oidc_peer.h"
#include "tests/support/fakes/fake_connectivity.h"
#include "tests/support/localcloud_process.h"
#include "tests/support/temp_home.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

using namespace vandrel;
using services::ServiceLocator;
using sso_tests::OidcPeer;
using test_support::LocalcloudProcess;
using Json = nlohmann::ordered_json;

namespace {

// Upper bound in milliseconds for every widget wait and for the whole web-view exchange.
constexpr int kWaitMs = 60000;

// Drives the real app end to end. initialize picks the flavor and starts localcloud, usePeer
// optionally sets up the OpenID peer and start builds and shows the app. The tests then type the
// address and answer the web view until home appears.
class SsoJourney : public ::testing::Test {
protected:
    // The root is deleted through the QPointer, which is null if Qt already deleted it, before the
    // app is destroyed. The locator is reset last.
    void TearDown() override
    {
        delete m_root.data();
        m_app.reset();
        ServiceLocator::instance().reset();
    }

    // Starts a fresh localcloud process and keeps the path of its configuration file for the
    // flavor. Translations are loaded from the source tree, with English in both locale arguments.
    void initialize(const QString& flavor)
    {
        m_flavor = flavor;
        m_cloud = std::make_unique<LocalcloudProcess>();
        m_configPath = m_cloud->flavorConfigPath(flavor);
        services::Localization::instance().initialize({ services::AppConfig::supportedLocales(),
            { qEnvironmentVariable("VANDREL_SOURCE_DIR") + QStringLiteral("/assets/translations") },
            services::AppLocale { QStringLiteral("en"), {} }, services::AppLocale { QStringLiteral("en"), {} },
            QString() });
    }

    // Points the SSO user's organisation at the certified provider and lets localcloud trust it.
    void usePeer(bool codeFlow)
    {
        // The peer redirects to localcloud's auth handler, the same URI that the implicit login
        // URL below carries.
        m_peer = std::make_unique<OidcPeer>(m_cloud->baseUrl() + QStringLiteral("/__/auth/handler"));
        ASSERT_TRUE(m_peer->isRunning());
        const std::string issuer = m_peer->issuer().toStdString();
        // Only the connection for the sso.localcloud.test domain changes, and both flows point it
        // at oidc.peer. Code flow gets grant type code and becomes SSO-only. Implicit gets a null
        // grant type and stays open to password login. Both get an implicit login URL that posts
        // the id token back with a fixed state and nonce.
        Json connections = m_cloud->seed()["ssoConnections"];
        for (auto& connection : connections) {
            if (connection["emailDomain"] == "sso.localcloud.test") {
                connection["gcpIdp"] = "oidc.peer";
                connection["grantType"] = codeFlow ? Json("code") : Json();
                connection["ssoLoginOnly"] = codeFlow;
                connection["loginUrl"] = issuer + "/auth?client_id=" + OidcPeer::kImplicitClient
                    + "&response_type=id_token&scope=openid%20email&redirect_uri="
                    + QUrl::toPercentEncoding(m_cloud->baseUrl() + QStringLiteral("/__/auth/handler")).toStdString()
                    + "&response_mode=form_post&state=journey-state&nonce=journey-nonce";
            }
        }
        // Writes back the edited connections and lists the peer's issuer with both of its clients
        // as an external issuer.
        m_cloud->patchSeed(Json { { "ssoConnections", connections },
            { "externalIssuers",
                Json::array({ Json { { "issuer", issuer },
                    { "clientIds", Json::array({ OidcPeer::kCodeClient, OidcPeer::kImplicitClient }) } } }) } });

        // The build's provider table gets the peer's confidential client.
        QFile file(m_configPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The file is read and closed before it is reopened with Truncate for writing.
        Json config = Json::parse(file.readAll().toStdString());
        file.close();
        // The cipher comes from the parsed configuration, so the client secret is stored encrypted
        // with that configuration's own cipher.
        const auto parsed
            = services::FlavorConfiguration::fromText(QByteArray::fromStdString(config.dump()), m_configPath);
        const auto cipher = services::AesCipher::fromConfiguration(*parsed);
        config["sso"]["providers"]["oidc.peer"] = Json { { "clientId", OidcPeer::kCodeClient }, { "issuer", issuer },
            { "clientSecret", cipher.encrypt(QString::fromLatin1(OidcPeer::kCodeSecret)).toStdString() } };
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Written indented. start() loads this file, so usePeer must run before start.
        file.write(QByteArray::fromStdString(config.dump(2)));
    }

    // The locator is emptied first, and Firebase is initialized only for flavors not starting with
    // China. The network monitor over the fake connectivity is registered after the app is
    // constructed and before build().
    void start()
    {
        ServiceLocator::instance().reset();
        auto config = std::make_shared<services::AppConfig>(m_flavor);
        config->setConfiguration(services::FlavorConfiguration::load(m_configPath));
        if (!m_flavor.startsWith(QLatin1String("China"))) {
            platform::cloud::FirebaseApp::initializeApp(services::cloudPlatformOptions(config->configuration()));
        }
        m_app = std::make_unique<app::VandrelApp>(config);
        ServiceLocator::instance().registerSingleton<services::NetworkMonitor>(
            std::make_shared<services::NetworkMonitorImpl>(m_connectivity));
        m_root = m_app->build();
        m_root->resize(960, 540);
        m_root->show();
    }

    // Polls until a visible widget with the name exists and takes the last visible match in child
    // order. On timeout it records a failure and returns null.
    template <typename T = QWidget> T* waitFor(const QString& name)
    {
        T* found = nullptr;
        const bool appeared = QTest::qWaitFor(
            [&] {
                for (auto* widget : m_root->findChildren<T*>(name)) {
                    if (widget->isVisible()) {
                        found = widget;
                    }
                }
                return found != nullptr;
            },
            kWaitMs);
        EXPECT_TRUE(appeared) << name.toStdString();
        return found;
    }

    // China flavors need the privacy switch ticked before the login button is clicked.
    void enterEmailAndLogin(const QString& email)
    {
        auto* field = waitFor<QLineEdit>(QStringLiteral("login_email_page__email_input"));
        ASSERT_NE(field, nullptr);
        field->setText(email);
        if (m_flavor.startsWith(QLatin1String("China"))) {
            waitFor<QCheckBox>(QStringLiteral("login_email_page__privacy_switch"))->setChecked(true);
        }
        auto* login = waitFor<QPushButton>(QStringLiteral("login_email_page__login_button"));
        ASSERT_NE(login, nullptr);
        login->click();
    }

    // The user in the web-view window: each form the provider shows is answered once.
    bool answerWebViewUntilHome(const std::function<QString(const QUrl&)>& scriptFor)
    {
        // Shared with the page's answers, which may come after this wait has ended.
        auto answered = std::make_shared<QSet<QString>>();
        // Each poll visits every visible top-level window that holds a web view and asks scriptFor
        // for a script for the page's current URL. A script is scheduled at most once per URL
        // while that URL stays marked answered. The wait ends true as soon as a visible home_page
        // exists.
        return QTest::qWaitFor(
            [&] {
                for (QWidget* top : QApplication::topLevelWidgets()) {
                    auto* view = top->findChild<QWebEngineView*>();
                    if (view == nullptr || !top->isVisible() || view->page() == nullptr) {
                        continue;
                    }
                    const QUrl url = view->page()->url();
                    const QString script = scriptFor(url);
                    const QString key = url.toString();
                    if (!script.isEmpty() && !answered->contains(key)) {
                        answered->insert(key);
                        // The page is given time to finish loading before it is filled in; one that has
                        // no form yet (a loaded machine) is answered again on a later look.
                        QTimer::singleShot(500, view->page(), [page = view->page(), script, answered, key] {
                            page->runJavaScript(script, [answered, key](const QVariant& result) {
                                // A script returning none unmarks the URL, so the next poll
                                // schedules it again.
                                if (result.toString() == QLatin1String("none")) {
                                    answered->remove(key);
                                }
                            });
                        });
                    }
                }
                for (auto* home : m_root->findChildren<QWidget*>(QStringLiteral("home_page"))) {
                    if (home->isVisible()) {
                        return true;
                    }
                }
                return false;
            },
            kWaitMs);
    }

    // The number of requests localcloud received for the path.
    size_t requestsTo(const char* path) const { return m_cloud->receivedRequests(QString::fromLatin1(path)).size(); }

    QString m_flavor;
    test_support::TempHome m_home;
    std::unique_ptr<LocalcloudProcess> m_cloud;
    std::unique_ptr<OidcPeer> m_peer;
    QString m_configPath;
    // Shared with the network monitor that start registers.
    std::shared_ptr<test_support::FakeConnectivity> m_connectivity = std::make_shared<test_support::FakeConnectivity>();
    std::unique_ptr<app::VandrelApp> m_app;
    QPointer<QWidget> m_root;
};

// Only the provider's interaction pages get the answer script. Every other URL gets an empty
// string, which answerWebViewUntilHome skips.
QString peerScript(const QUrl& url, const QString& login)
{
    return url.path().startsWith(QStringLiteral("/interaction/")) ? OidcPeer::answerPageScript(login) : QString();
}

// With an SSO-only code-flow connection the web view opens without a press. The run must validate
// once with the admin host and sign in once with a custom token.
TEST_F(SsoJourney, CodeFlowOpensByItselfForAnSsoOnlyOrganisationAndEndsAtHome)
{
    initialize(QStringLiteral("GlobalDev"));
    usePeer(true);
    start();
    const QString email = m_cloud->ssoUser().email;
    enterEmailAndLogin(email);
    ASSERT_NE(waitFor(QStringLiteral("login_sso_page")), nullptr);
    // No press: the organisation signs in only through its provider.
    EXPECT_TRUE(answerWebViewUntilHome([&](const QUrl& url) { return peerScript(url, email); }));
    EXPECT_EQ(requestsTo("/admin/sso/validate-oauth"), 1u);
    EXPECT_EQ(requestsTo("/identitytoolkit.googleapis.com/v1/accounts:signInWithCustomToken"), 1u);
}

TEST_F(SsoJourney, CodeFlowSignsInWithTheOpenIdCredentialWhenTheServiceGivesNoToken)
{
    initialize(QStringLiteral("GlobalDev"));
    usePeer(true);
    // Validation returns no user token here, so the test expects the credential sign-in to go to
    // signInWithIdp.
    m_cloud->patchSeed(Json { { "validateOAuthReturnsUserToken", false } });
    start();
    const QString email = m_cloud->ssoUser().email;
    enterEmailAndLogin(email);
    EXPECT_TRUE(answerWebViewUntilHome([&](const QUrl& url) { return peerScript(url, email); }));
    EXPECT_EQ(requestsTo("/identitytoolkit.googleapis.com/v1/accounts:signInWithIdp"), 1u);
}

// Without SSO-only the page waits for the button and keeps the password button visible. After the
// press, one custom-token sign-in is expected.
TEST_F(SsoJourney, ImplicitFlowAfterTheSingleSignOnButton)
{
    initialize(QStringLiteral("GlobalDev"));
    usePeer(false);
    start();
    const QString email = m_cloud->ssoUser().email;
    enterEmailAndLogin(email);
    auto* button = waitFor<QPushButton>(QStringLiteral("login_sso_page__login_sso_button"));
    ASSERT_NE(button, nullptr);
    EXPECT_NE(waitFor(QStringLiteral("login_sso_page__login_password_button")), nullptr);
    button->click();
    EXPECT_TRUE(answerWebViewUntilHome([&](const QUrl& url) { return peerScript(url, email); }));
    EXPECT_EQ(requestsTo("/identitytoolkit.googleapis.com/v1/accounts:signInWithCustomToken"), 1u);
}

TEST_F(SsoJourney, ChinaFederatedLoginReadsLocalcloudsRelayPage)
{
    initialize(QStringLiteral("ChinaDev"));
    start();
    const auto account = m_cloud->ssoUser();
    enterEmailAndLogin(account.email);
    // Fills localcloud's relay form. It returns none while the email field is missing, so the page
    // is filled again on a later poll.
    const QString fill = QStringLiteral("(function(){var e=document.getElementById('email'); if(!e) return 'none';"
                                        "e.value='%1'; document.getElementById('password').value='%2';"
                                        "document.getElementById('submit').click(); return 'login';})()")
                             .arg(account.email, account.password);
    // Only the relay login path gets the script.
    EXPECT_TRUE(answerWebViewUntilHome([&](const QUrl& url) {
        return url.path().endsWith(QStringLiteral("/oidc-federation/login")) ? fill : QString();
    }));
    EXPECT_EQ(requestsTo("/admin/sso/validate-oauth"), 1u);
    // At least one refresh-token request is expected, not an exact count.
    EXPECT_GE(requestsTo("/authing/api/v2/users/refresh-token"), 1u);
}

} // namespace
