// The troubleshooting dialog over the service scanner, against localcloud.

#include "app/screens/troubleshooting/troubleshooting_dialog.h"
#include "app/services/api/api_scanner.h"
#include "app/services/config/app_config.h"
#include "app/services/config/flavor_configuration.h"
#include "app/services/localization/localization.h"
#include "app/services/locator/service_locator.h"
#include "platform/engine/navigation/navigator.h"
#include "tests/support/localcloud_process.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace vandrel;
using services::ApiScanStatus;
using services::VandrelApi;
using test_support::LocalcloudProcess;
using Json = nlohmann::ordered_json;

namespace {

// One localcloud process for every test in this binary, created on first use. SetUp resets it
// before each test.
LocalcloudProcess& cloud()
{
    static LocalcloudProcess process;
    return process;
}

// Builds the app configuration for a flavor from localcloud's configuration file for that flavor.
std::shared_ptr<services::AppConfig> configFor(const QString& flavor)
{
    auto config = std::make_shared<services::AppConfig>(flavor);
    config->setConfiguration(services::FlavorConfiguration::load(cloud().flavorConfigPath(flavor)));
    return config;
}

// Parameters, not lambda captures: the coroutine outlives the statement that starts it.
QCoro::Task<> showAndNote(QWidget* context, bool* closed)
{
    // The flag is set only after the dialog's show has finished, which the tests wait for after
    // closing it.
    co_await screens::TroubleshootingDialog::show(context);
    *closed = true;
}

class Troubleshooting : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resets localcloud and loads English translations from the source tree before each test.
        cloud().reset();
        services::Localization::instance().initialize({ services::AppConfig::supportedLocales(),
            { qEnvironmentVariable("VANDREL_SOURCE_DIR") + QStringLiteral("/assets/translations") },
            services::AppLocale { QStringLiteral("en"), {} }, services::AppLocale { QStringLiteral("en"), {} },
            QString() });
    }
};

TEST_F(Troubleshooting, RowsTurnScanningThenDoneInTurnAndOneKindDownShowsTheCross)
{
    // Admin requests answer 503. Each changed signal appends one line with a letter per kind in
    // kinds() order: w waiting, s scanning, + ok, x failed, then done once finished. The kinds are
    // scanned one at a time, so web passes, admin fails and api and public pass, ending at +x++
    // done.
    cloud().scriptFault(Json { { "path", "/admin/" }, { "status", 503 } });
    const auto config = configFor(QStringLiteral("GlobalDev"));
    screens::TroubleshootingState state(config, std::make_shared<services::ApiScanner>(config));
    // Hidden kinds (matomo, sign) are not probed.
    ASSERT_EQ(state.kinds(),
        (QList<VandrelApi> { VandrelApi::web, VandrelApi::admin, VandrelApi::api, VandrelApi::public_ }));
    QStringList lines;
    auto record = [&state, &lines] {
        QString line;
        for (const auto kind : state.kinds()) {
            const auto status = state.status(kind);
            line += status.status == ApiScanStatus::waiting ? QLatin1Char('w')
                : status.status == ApiScanStatus::scanning  ? QLatin1Char('s')
                : status.ok                                 ? QLatin1Char('+')
                                                            : QLatin1Char('x');
        }
        lines << line + (state.scanFinished() ? QStringLiteral(" done") : QString());
    };
    QObject::connect(&state, &screens::TroubleshootingState::changed, record);
    EXPECT_FALSE(state.retry()) << "nothing to retry before a scan";
    state.start();
    EXPECT_FALSE(state.retry()) << "Retry is inactive while the scan runs";
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.scanFinished(); }, 20000));
    EXPECT_EQ(lines, (QStringList { "swww", "+www", "+sww", "+xww", "+xsw", "+x+w", "+x+s", "+x++", "+x++ done" }));

    // A retry after a finished scan is accepted and first puts every row back to waiting. The same
    // admin fault gives the same final line.
    lines.clear();
    EXPECT_TRUE(state.retry());
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.scanFinished(); }, 20000));
    EXPECT_EQ(lines.first(), QStringLiteral("wwww")) << "every row back to waiting";
    EXPECT_EQ(lines.last(), QStringLiteral("+x++ done"));
}

TEST_F(Troubleshooting, ThePublicKindIsProbedAtItsHealthDocumentInChinaOnly)
{
    for (const char* flavor : { "GlobalDev", "ChinaDev" }) {
        SCOPED_TRACE(flavor);
        // Each flavor gets a freshly reset localcloud.
        cloud().reset();
        const auto config = configFor(QString::fromLatin1(flavor));
        screens::TroubleshootingState state(config, std::make_shared<services::ApiScanner>(config));
        state.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return state.scanFinished(); }, 20000));
        const bool china = QLatin1String(flavor) == QLatin1String("ChinaDev");
        // Only China requests check_health.json. In both flavors one request is counted under
        // /public/ and the kind passes.
        EXPECT_EQ(cloud().receivedRequests(QStringLiteral("/public/check_health.json")).size(), china ? 1u : 0u);
        EXPECT_EQ(cloud().receivedRequests(QStringLiteral("/public/")).size(), 1u);
        EXPECT_TRUE(state.status(VandrelApi::public_).ok);
    }
}

TEST_F(Troubleshooting, ClosingDuringAProbeAbortsItAndANewDialogStartsFromScratch)
{
    // API requests stall for ten seconds, which keeps the api row scanning long enough to close
    // the dialog in the middle of a probe. The locator gets the config and a scanner, and the
    // dialog opens over a page pushed on a navigator.
    cloud().scriptFault(Json { { "path", "/api/" }, { "stallMs", 10000 } });
    const auto config = configFor(QStringLiteral("GlobalDev"));
    services::ServiceLocator::instance().reset();
    services::ServiceLocator::instance().registerSingleton<services::AppConfig>(config);
    services::ServiceLocator::instance().registerSingleton<services::ApiScanner>(
        std::make_shared<services::ApiScanner>(config));
    engine::Navigator navigator;
    navigator.resize(960, 540);
    navigator.show();
    auto* page = new QWidget;
    navigator.pushRoute(page);
    bool closed = false;
    // The returned task is not kept; the test watches the flag instead.
    showAndNote(page, &closed);
    auto* dialog = navigator.findChild<screens::TroubleshootingDialog*>();
    ASSERT_NE(dialog, nullptr);
    auto* retry = dialog->findChild<QPushButton*>(QStringLiteral("troubleshooting_dialog__retry_button"));
    ASSERT_NE(retry, nullptr);
    // Waits until the api probe has started before checking the dialog's running state.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return dialog->state().status(VandrelApi::api).status == ApiScanStatus::scanning; }, 10000));
    EXPECT_FALSE(retry->isEnabled());
    EXPECT_NE(dialog->findChild<QWidget*>(QStringLiteral("troubleshooting_dialog__api_message")), nullptr);
    // The back action leaves it open.
    EXPECT_TRUE(navigator.handleBackAction());
    // The navigator still holds both the page and the dialog.
    EXPECT_EQ(navigator.routeCount(), 2);

    QElapsedTimer clock;
    clock.start();
    dialog->findChild<QPushButton*>(QStringLiteral("troubleshooting_dialog__close_button"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed; }, 5000));
    EXPECT_EQ(navigator.routeCount(), 1);
    // The close did not wait for the stalled probe: the client dropped its connection at once.
    EXPECT_LT(clock.elapsed(), 5000);

    // With the faults cleared, the second dialog must be a new object whose api row starts at
    // waiting, and its scan must complete with Retry enabled.
    cloud().clearFaults();
    bool closedAgain = false;
    showAndNote(page, &closedAgain);
    auto* fresh = navigator.findChild<screens::TroubleshootingDialog*>();
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(fresh, dialog);
    EXPECT_EQ(fresh->state().status(VandrelApi::api).status, ApiScanStatus::waiting);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fresh->state().scanFinished(); }, 20000));
    EXPECT_TRUE(fresh->findChild<QPushButton*>(QStringLiteral("troubleshooting_dialog__retry_button"))->isEnabled());
    // Closes through closePressed directly, then resets the locator so later tests start empty.
    fresh->closePressed();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closedAgain; }, 5000));
    services::ServiceLocator::instance().reset();
}

} // namespace
