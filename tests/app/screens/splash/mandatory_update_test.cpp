// The mandatory update of a production build against localcloud: blocked start, free-space check,
// a dropped or stalled download, Retry, and the archive handed to the desktop before the exit.

#include "app/plugins/storage_utility/storage_utility_platform.h"
#include "app/screens/splash/splash_page.h"
#include "app/services/api/url_config_api.h"
#include "app/services/config/app_config.h"
#include "app/services/config/flavor_configuration.h"
#include "app/services/localization/localization.h"
#include "app/services/locator/service_locator.h"
#include "platform/engine/navigation/navigator.h"
#include "tests/app/screens/recording_url_launcher.h"
#include "tests/support/fakes/signin_fakes.h"
#include "tests/support/localcloud_process.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_bound.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace vandrel;
using services::ServiceLocator;
using test_support::kHangMs;
using test_support::RecordingUrlLauncher;

namespace {

// The service's transfer time-out for these runs, and a stall that always outlasts it: a download
// that stalls must end in an error however slow the machine is, and nothing else may time out.
constexpr std::chrono::milliseconds kTransferTimeout = std::chrono::seconds(10);
// Ten minutes, far beyond the ten-second transfer time-out above.
constexpr int kStallMs = 600000;
// One MiB in bytes. The free-space threshold is 1024 of these.
constexpr qint64 kMiB = 1024 * 1024;
// The archive's path on localcloud. It keys the scripted faults and the request count, and it is
// the tail of the manual download link.
const char* const kArchivePath = "/public/app/VandrelWindowsCapture.zip";

// Answers freeBytes for any path and counts the queries, so a test can set the free space before
// each attempt and see one check per attempt.
class FakeStorageSpace : public app_plugins::StorageUtilityPlatform {
public:
    QCoro::Task<qint64> getFreeBytes(QString) override
    {
        ++queries;
        co_return freeBytes;
    }
    QCoro::Task<qint64> getTotalBytes(QString) override { co_return 0; }

    qint64 freeBytes = 0;
    int queries = 0;
};

class MandatoryUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        services::Localization::instance().initialize({ services::AppConfig::supportedLocales(),
            { qEnvironmentVariable("VANDREL_SOURCE_DIR") + QStringLiteral("/assets/translations") },
            services::AppLocale { QStringLiteral("en"), {} }, services::AppLocale { QStringLiteral("en"), {} },
            QString() });
        // Seeds a Windows minimum build of 4031005, one above the 4031004 given to the splash
        // below, so the update is mandatory.
        m_cloud.patchSeed({ { "documents",
            { { "vn-settings.json",
                { { "capture", { { "versions", { { "windows", { { "minimum-number", 4031005 } } } } } } } } } } } });

        // A production build whose hosts are localcloud's.
        auto& locator = ServiceLocator::instance();
        // The locator is cleared first, so only the services registered below are present for the
        // splash.
        locator.reset();
        // The flavour is GlobalProd while the configuration is GlobalDev's from localcloud, so a
        // production build runs against local hosts.
        auto config = std::make_shared<services::AppConfig>(QStringLiteral("GlobalProd"));
        config->setConfiguration(services::FlavorConfiguration::load(m_cloud.flavorConfigPath("GlobalDev")));
        locator.registerSingleton<services::AppConfig>(config);
        locator.registerSingleton<services::ConfigApi>(
            std::make_shared<services::UrlConfigApi>(config, kTransferTimeout));
        locator.registerSingleton<services::NetworkMonitor>(m_network);
        locator.registerSingleton<services::AuthHandler>(m_auth);
        // Free space is served through a static instance, not the locator.
        app_plugins::StorageUtilityPlatform::setInstance(m_storage);

        screens::SplashPlatform platform;
        platform.buildNumber = QStringLiteral("4031004");
        platform.urlLauncher = m_launcher;
        // Exit codes are recorded instead of ending the test process.
        platform.exitProcess = [this](int code) { m_exitCodes << code; };
        m_navigator = new engine::Navigator;
        engine::Navigator::setRoot(m_navigator);
        m_navigator->resize(960, 540);
        m_navigator->show();
        // The splash page is pushed onto a fresh root navigator, without the rest of the app.
        m_navigator->pushRoute(new screens::SplashPage(platform));
    }

    void TearDown() override
    {
        delete m_navigator.data();
        ServiceLocator::instance().reset();
    }

    template <typename T = QWidget> T* find(const QString& name) const
    {
        for (auto* widget : m_navigator->findChildren<T*>(name)) {
            if (widget->isVisible()) {
                return widget;
            }
        }
        return nullptr;
    }

    QString waitForTitle(const QString& name, const QString& text)
    {
        // The wait's result is ignored. The caller compares the returned text, so a mismatch shows
        // the actual title in the failure.
        static_cast<void>(QTest::qWaitFor(
            [&] {
                auto* title = find<QLabel>(name);
                return title != nullptr && title->text() == text;
            },
            kHangMs));
        auto* title = find<QLabel>(name);
        return title != nullptr ? title->text() : QString();
    }

    void click(const QString& name)
    {
        QAbstractButton* button = nullptr;
        // An ASSERT inside this void helper returns only from click, and the calling test carries
        // on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (button = find<QAbstractButton>(name)) != nullptr; }, kHangMs))
            << name.toStdString();
        button->click();
    }

    int archiveRequests() const { return int(m_cloud.receivedRequests(QString::fromLatin1(kArchivePath)).size()); }

    // Lists the files in the download folder, hidden ones included, so any partial download left
    // behind would show.
    QStringList updateFolder() const
    {
        return QDir(QDir(m_home.documents()).filePath(QStringLiteral("VandrelCapture")))
            .entryList(QDir::Files | QDir::Hidden);
    }

    test_support::TempHome m_home;
    test_support::LocalcloudProcess m_cloud;
    std::shared_ptr<test_support::FakeNetworkMonitor> m_network = std::make_shared<test_support::FakeNetworkMonitor>();
    std::shared_ptr<test_support::ScriptedAuthHandler> m_auth = std::make_shared<test_support::ScriptedAuthHandler>();
    std::shared_ptr<FakeStorageSpace> m_storage = std::make_shared<FakeStorageSpace>();
    std::shared_ptr<RecordingUrlLauncher> m_launcher = std::make_shared<RecordingUrlLauncher>();
    QList<int> m_exitCodes;
    QPointer<engine::Navigator> m_navigator;
};

TEST_F(MandatoryUpdate, BlocksThenDownloadsOpensAndExits)
{
    const QString newVersion = services::translate(QStringLiteral("splash_page__new_version_dialog_title"));
    ASSERT_EQ(waitForTitle(QStringLiteral("message_dialog__title"), newVersion), newVersion);
    // Nothing behind the dialog goes on: the session is never started and no page replaces the splash.
    // The dialog opens only after the start-up sequence has returned, so what it has not started by
    // now it never will.
    EXPECT_EQ(m_auth->initializeCount, 0);
    EXPECT_NE(find(QStringLiteral("splash_page")), nullptr);
    EXPECT_EQ(find(QStringLiteral("login_email_page")), nullptr);

    // Just under 1024 MiB: nothing is downloaded.
    m_storage->freeBytes = 1024 * kMiB - 1;
    // Free space is one byte under 1024 MiB, so pressing OK shows 'Error 800' with a manual link
    // to the archive. The archive is never requested, after exactly one query.
    click(QStringLiteral("message_dialog__ok_button"));
    EXPECT_EQ(waitForTitle(QStringLiteral("update_progress_dialog__title"), "Error 800"), QStringLiteral("Error 800"));
    auto* link = find<QPushButton>(QStringLiteral("update_progress_dialog__manually_download_url"));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), m_cloud.baseUrl() + QString::fromLatin1(kArchivePath));
    EXPECT_EQ(archiveRequests(), 0);
    EXPECT_EQ(m_storage->queries, 1);

    // Exactly 1024 MiB starts the download; a dropped connection leaves no file.
    m_storage->freeBytes = 1024 * kMiB;
    // Exactly 1024 MiB passes the check, so the threshold is inclusive. The single dropped
    // connection gives 801 and leaves no file.
    m_cloud.scriptFault({ { "path", kArchivePath }, { "drop", true }, { "times", 1 } });
    click(QStringLiteral("update_progress_dialog__retry_button"));
    EXPECT_EQ(waitForTitle(QStringLiteral("update_progress_dialog__title"), "Error 801"), QStringLiteral("Error 801"));
    EXPECT_EQ(m_storage->queries, 2);
    EXPECT_EQ(archiveRequests(), 1);
    EXPECT_TRUE(updateFolder().isEmpty()) << updateFolder().join(' ').toStdString();

    // A download that stalls ends in the same error.
    m_cloud.scriptFault({ { "path", kArchivePath }, { "stallMs", kStallMs }, { "times", 1 } });
    // A single stall, longer than the transfer time-out, on the next attempt.
    click(QStringLiteral("update_progress_dialog__retry_button"));
    // Waits for the third query, so the title checked next belongs to this attempt rather than the
    // 801 left from the last one.
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_storage->queries == 3; }, kHangMs));
    EXPECT_EQ(waitForTitle(QStringLiteral("update_progress_dialog__title"), "Error 801"), QStringLiteral("Error 801"));
    EXPECT_TRUE(updateFolder().isEmpty()) << updateFolder().join(' ').toStdString();
    m_cloud.clearFaults();

    // Without faults the download completes. The archive is handed to the launcher, and exit is
    // requested once, with code 0.
    click(QStringLiteral("update_progress_dialog__retry_button"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_exitCodes.isEmpty(); }, kHangMs));
    EXPECT_EQ(m_exitCodes, QList<int> { 0 });
    ASSERT_EQ(m_launcher->launched.size(), 1);
    const QUrl opened = m_launcher->launched[0];
    EXPECT_TRUE(opened.isLocalFile());
    EXPECT_EQ(QFileInfo(opened.toLocalFile()).fileName(), QStringLiteral("VandrelWindowsCapture_4.31.0.zip"));
    QFile archive(opened.toLocalFile());
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    const auto expected
        = QByteArray::fromBase64(QByteArray::fromStdString(m_cloud.seed()["updatePackageBase64"].get<std::string>()));
    EXPECT_EQ(archive.readAll(), expected);
    // Only the finished archive is left in the folder.
    EXPECT_EQ(updateFolder(), QStringList { "VandrelWindowsCapture_4.31.0.zip" });
    auto* message = find<QLabel>(QStringLiteral("update_progress_dialog__message"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), services::translate(QStringLiteral("update_progress_dialog__open_file_message")));
}

} // namespace
