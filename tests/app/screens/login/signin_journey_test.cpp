// The program's own composition root against localcloud: start-up, the login chain, restarts.

#include "app/services/auth/cloud_platform_options.h"
#include "app/services/config/app_config.h"
#include "app/services/config/flavor_configuration.h"
#include "app/services/localization/localization.h"
#include "app/services/locator/service_locator.h"
#include "app/services/network/network_monitor_impl.h"
#include "app/services/storage/secure_local_storage.h"
#include "app/services/upload/task_repository.h"
#include "app/vandrel_app.h"
#include "platform/cloud/firebase_app.h"
#include "tests/support/await_task.h"
#include "tests/support/fakes/fake_connectivity.h"
#include "tests/support/localcloud_process.h"
#include "tests/support/temp_home.h"

#include <QCheckBox>
#include <QCoroTask>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using vandrel::test_support::awaitTask;

using namespace vandrel;
using services::ServiceLocator;
using test_support::LocalcloudProcess;

namespace {

// The single bound for every wait in these journeys. Page changes go through a separate process
// and the network, so each wait gets 20 seconds before the test fails.
constexpr int kWaitMs = 20000;

// Each test runs once for every flavour listed at the end of the file, GlobalDev and ChinaDev,
// with a fresh fixture each time.
class SigninJourney : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        // A fresh localcloud per test, held by pointer so that a test can stop the service early
        // with reset.
        m_cloud = std::make_unique<LocalcloudProcess>();
        // Kept beside the home folder: the configuration outlives a localcloud that is stopped.
        m_configPath = QDir(m_home.path()).filePath(QStringLiteral("flavor.json"));
        // QFile::copy does not overwrite an existing file, so set-up fails if the copy cannot be
        // made.
        ASSERT_TRUE(QFile::copy(m_cloud->flavorConfigPath(flavor()), m_configPath));
        // Translations come from the source tree, with English as both locales, so the dialog
        // titles parsed below read 'Error' followed by the code.
        services::Localization::instance().initialize({ services::AppConfig::supportedLocales(),
            { qEnvironmentVariable("VANDREL_SOURCE_DIR") + QStringLiteral("/assets/translations") },
            services::AppLocale { QStringLiteral("en"), {} }, services::AppLocale { QStringLiteral("en"), {} },
            QString() });
    }

    void TearDown() override { stop(); }

    QString flavor() const { return QString::fromLatin1(GetParam()); }
    // Flavours starting with 'China' skip the cloud platform client at start and need the consent
    // switch on the e-mail page.
    bool china() const { return flavor().startsWith(QLatin1String("China")); }

    // One run of the program: its services and root view, as main builds them.
    void start()
    {
        // Reset first, so nothing registered by a previous run leaks into this one.
        ServiceLocator::instance().reset();
        auto config = std::make_shared<services::AppConfig>(flavor());
        config->setConfiguration(services::FlavorConfiguration::load(m_configPath));
        if (!china()) {
            // A new process starts with a new cloud platform client.
            platform::cloud::FirebaseApp::initializeApp(services::cloudPlatformOptions(config->configuration()));
        }
        m_app = std::make_unique<app::VandrelApp>(config);
        // Registered after the app is made and before build, wrapping the one shared fake
        // connectivity so that a test can switch it in any run.
        ServiceLocator::instance().registerSingleton<services::NetworkMonitor>(
            std::make_shared<services::NetworkMonitorImpl>(m_connectivity));
        m_root = m_app->build();
        m_root->resize(960, 540);
        m_root->show();
    }

    void stop()
    {
        // Deleting through the QPointer is harmless if the root is already gone, since it is then
        // null. The app goes next, and the locator is cleared last.
        delete m_root.data();
        m_app.reset();
        ServiceLocator::instance().reset();
    }

    // Returns the first visible descendant with that object name, or null. Hidden widgets left in
    // the tree are skipped, so a page counts only while it is shown.
    template <typename T = QWidget> T* find(const QString& name) const
    {
        if (m_root == nullptr) {
            return nullptr;
        }
        for (auto* widget : m_root->findChildren<T*>(name)) {
            if (widget->isVisible()) {
                return widget;
            }
        }
        return nullptr;
    }

    template <typename T = QWidget> T* waitFor(const QString& name)
    {
        T* found = nullptr;
        // The lambda keeps the match, so the widget seen at the moment the wait succeeds is
        // returned. On time-out it is null and the expectation records which name was missing.
        const bool appeared = QTest::qWaitFor([&] { return (found = find<T>(name)) != nullptr; }, kWaitMs);
        EXPECT_TRUE(appeared) << name.toStdString();
        return found;
    }

    void click(const QString& name)
    {
        auto* button = waitFor<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        // Waits until the button is enabled as well as visible, because pressing a disabled button
        // does nothing.
        ASSERT_TRUE(QTest::qWaitFor([button] { return button->isEnabled(); }, kWaitMs)) << name.toStdString();
        button->click();
    }

    void type(const QString& name, const QString& text)
    {
        auto* field = waitFor<QLineEdit>(name);
        ASSERT_NE(field, nullptr) << name.toStdString();
        field->setText(text);
    }

    void enterEmail(const QString& email)
    {
        type(QStringLiteral("login_email_page__email_input"), email);
        // Under ChinaDev the login button stays disabled until consent is given.
        if (china()) {
            auto* consent = waitFor<QCheckBox>(QStringLiteral("login_email_page__privacy_switch"));
            ASSERT_NE(consent, nullptr);
            consent->setChecked(true);
        }
        click(QStringLiteral("login_email_page__login_button"));
        // The e-mail step counts as done only once the password page is visible.
        ASSERT_NE(waitFor(QStringLiteral("login_password_page")), nullptr);
    }

    void signIn(const LocalcloudProcess::Account& account)
    {
        enterEmail(account.email);
        type(QStringLiteral("login_password_page__password_input"), account.password);
        click(QStringLiteral("login_password_page__login_button"));
    }

    // The error dialog's code, after it has been closed with its button.
    int errorShown()
    {
        auto* title = waitFor<QLabel>(QStringLiteral("error_dialog__title"));
        if (title == nullptr) {
            return 0;
        }
        // For example, 'Error 201' minus the six characters of 'Error ' leaves '201', read as 201.
        // A title with no number after it gives 0.
        const int code = title->text().mid(QStringLiteral("Error ").size()).toInt();
        click(QStringLiteral("error_dialog__ok_button"));
        // Waits for the dialog to close, so the next step cannot find it still on screen.
        EXPECT_TRUE(
            QTest::qWaitFor([this] { return find(QStringLiteral("error_dialog__title")) == nullptr; }, kWaitMs));
        return code;
    }

    std::unique_ptr<LocalcloudProcess> m_cloud;
    QString m_configPath;
    test_support::TempHome m_home;
    // Shared with the network monitor of every run, so emitChange reaches whichever run is live.
    std::shared_ptr<test_support::FakeConnectivity> m_connectivity = std::make_shared<test_support::FakeConnectivity>();
    std::unique_ptr<app::VandrelApp> m_app;
    // QPointer turns null when the widget is destroyed, so find and stop never use a deleted root.
    QPointer<QWidget> m_root;
};

TEST_P(SigninJourney, FreshStartSignsInAndRestartGoesStraightHome)
{
    start();
    ASSERT_NE(waitFor(QStringLiteral("splash_page")), nullptr);
    ASSERT_NE(waitFor(QStringLiteral("login_email_page")), nullptr);
    signIn(m_cloud->editor());
    ASSERT_NE(waitFor(QStringLiteral("home_page")), nullptr);
    // The login activity reaches localcloud after home appears, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_cloud->state()["loginActivities"].size() == 1; }, kWaitMs));
    EXPECT_EQ(m_cloud->state()["loginActivities"][0]["email"], m_cloud->editor().email.toStdString());

    stop();
    // A new run over the same home folder must go straight to home, and the e-mail page must never
    // be shown.
    start();
    ASSERT_NE(waitFor(QStringLiteral("home_page")), nullptr);
    EXPECT_EQ(find(QStringLiteral("login_email_page")), nullptr);
}

TEST_P(SigninJourney, WrongPasswordUnknownAddressAndViewer)
{
    start();
    ASSERT_NE(waitFor(QStringLiteral("login_email_page")), nullptr);

    // An address with no account still reaches the password page, and it fails with 201, the same
    // code as a wrong password.
    const QString unknown = QStringLiteral("nobody@localcloud.test");
    signIn({ unknown, QStringLiteral("whatever-1") });
    EXPECT_EQ(errorShown(), 201);

    // Back to the e-mail page keeps the address the chain carried.
    click(QStringLiteral("login_password_page__back_button"));
    auto* field = waitFor<QLineEdit>(QStringLiteral("login_email_page__email_input"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), unknown);

    signIn({ m_cloud->editor().email, QStringLiteral("not-the-password") });
    EXPECT_EQ(errorShown(), 201);
    click(QStringLiteral("login_password_page__back_button"));
    ASSERT_NE(waitFor(QStringLiteral("login_email_page")), nullptr);

    // After two failures on the same run, the viewer account still reaches home.
    signIn(m_cloud->viewer());
    ASSERT_NE(waitFor(QStringLiteral("home_page")), nullptr);
}

TEST_P(SigninJourney, OfflineSignInMakesNoRequestAndResetReportsItsOutcome)
{
    start();
    ASSERT_NE(waitFor(QStringLiteral("login_email_page")), nullptr);
    enterEmail(m_cloud->editor().email);

    // Connectivity is cut after the e-mail step and the request log is cleared afterwards, so any
    // request the password press made would show in it.
    m_connectivity->emitChange({ platform::ConnectivityResult::none });
    m_cloud->clearRequests();
    type(QStringLiteral("login_password_page__password_input"), m_cloud->editor().password);
    click(QStringLiteral("login_password_page__login_button"));
    EXPECT_EQ(errorShown(), 202);
    EXPECT_TRUE(m_cloud->receivedRequests().empty()) << m_cloud->receivedRequests().dump();
    // Back online before the reset flow.
    m_connectivity->emitChange({ platform::ConnectivityResult::wifi });

    click(QStringLiteral("login_password_page__forgot_password_button"));
    auto* field = waitFor<QLineEdit>(QStringLiteral("login_forgot_page__email_input"));
    ASSERT_NE(field, nullptr);
    // The forgot page comes pre-filled with the address carried down the chain.
    EXPECT_EQ(field->text(), m_cloud->editor().email);
    click(QStringLiteral("login_forgot_page__forgot_password_button"));
    ASSERT_NE(waitFor(QStringLiteral("message_dialog__title")), nullptr);
    click(QStringLiteral("message_dialog__ok_button"));
    ASSERT_NE(waitFor(QStringLiteral("login_password_page")), nullptr);
    // The notice closes back onto the password page, and exactly one reset reached localcloud.
    EXPECT_EQ(m_cloud->state()["passwordResets"].size(), 1u);

    // A scripted 500 on the reset endpoint gives 204, and the forgot page stays.
    m_cloud->scriptFault({ { "path", "/admin/reset/forgot" }, { "status", 500 } });
    click(QStringLiteral("login_password_page__forgot_password_button"));
    click(QStringLiteral("login_forgot_page__forgot_password_button"));
    EXPECT_EQ(errorShown(), 204);
    EXPECT_NE(find(QStringLiteral("login_forgot_page")), nullptr);
}

TEST_P(SigninJourney, RestartWithTheServiceDownKeepsTheQueue)
{
    start();
    ASSERT_NE(waitFor(QStringLiteral("login_email_page")), nullptr);
    signIn(m_cloud->editor());
    ASSERT_NE(waitFor(QStringLiteral("home_page")), nullptr);

    // A recording still waiting for upload.
    const QDir documents(m_home.documents());
    // The task's files are written under the temp home's documents folder, which may not exist
    // yet.
    ASSERT_TRUE(documents.mkpath(QStringLiteral(".")));
    services::UploadTask task;
    task.id = QStringLiteral("waiting");
    task.name = QStringLiteral("Waiting recording");
    task.video = documents.filePath(QStringLiteral("recording.mp4"));
    task.image = documents.filePath(QStringLiteral("recording.jpg"));
    task.deleteVideo = true;
    for (const auto& path : { task.video, task.image }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("frames");
    }
    const QList<services::UploadTask> queued { task };
    awaitTask(services::locate<services::TaskRepository>()->addTasks(queued), "addTasks");
    // A byte-for-byte snapshot of the stored file, taken before the restart, to compare with
    // afterwards.
    QFile store(services::SecureLocalStorage::defaultFilePath());
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    const QByteArray stored = store.readAll();
    store.close();

    stop();
    // Destroying the process stops the service, so the next start cannot reach it.
    m_cloud.reset();
    start();
    auto* title = waitFor<QLabel>(QStringLiteral("message_dialog__title"));
    ASSERT_NE(title, nullptr);
    // With the service down, start-up shows a message titled 'Error 202' over the splash page.
    EXPECT_EQ(title->text(), QStringLiteral("Error 202"));
    EXPECT_NE(find(QStringLiteral("splash_page")), nullptr);
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    // The failed start leaves the store and both of the task's files untouched.
    EXPECT_EQ(store.readAll(), stored);
    EXPECT_TRUE(QFile::exists(task.video));
    EXPECT_TRUE(QFile::exists(task.image));
}

INSTANTIATE_TEST_SUITE_P(Flavors, SigninJourney, ::testing::Values("GlobalDev", "ChinaDev"));

} // namespace
