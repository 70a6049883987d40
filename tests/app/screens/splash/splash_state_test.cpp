// The start-up sequence below the splash page's widget.

#include "app/screens/splash/splash_state.h"
#include "app/screens/splash/update_progress_dialog.h"
#include "app/services/api/api_scanner.h"
#include "tests/support/await_task.h"
#include "tests/support/signin_services.h"

#include <QCoroTask>
#include <gtest/gtest.h>

using vandrel::test_support::awaitTask;

using namespace vandrel;
using screens::SplashOutcome;
using services::AuthRefreshResult;
using test_support::SigninServices;

namespace {

// Build number every case runs as; a minimum of kBuild + 1 (4031005 against build 4031004) blocks,
// while a minimum equal to it does not.
constexpr qint64 kBuild = 4031004;

// Builds the platform the splash state gets: the build number as decimal text, and an exit hook
// that fails the test, since no case here may reach an update that ends the process.
screens::SplashPlatform platformWithBuild(qint64 build)
{
    screens::SplashPlatform platform;
    platform.buildNumber = QString::number(build);
    platform.exitProcess = [](int) { FAIL() << "no update runs here"; };
    return platform;
}

// Only production flavors below the minimum are blocked; an equal minimum, no minimum at all or a
// development flavor goes on to the login page.
TEST(SplashState, MinimumBuildBlocksOnlyProductionBuildsBelowIt)
{
    struct Case {
        const char* flavor;
        std::optional<qint64> minimum;
        SplashOutcome outcome;
    };
    const Case cases[] = {
        { "GlobalProd", kBuild + 1, SplashOutcome::blocked },
        { "ChinaProd", kBuild + 1, SplashOutcome::blocked },
        { "GlobalProd", kBuild, SplashOutcome::login },
        { "GlobalProd", std::nullopt, SplashOutcome::login },
        { "GlobalDev", kBuild + 1, SplashOutcome::login },
    };
    for (const auto& c : cases) {
        // Fresh fakes for each case, so the initialize counters below start at zero and one case's
        // counts never add to the next.
        SigninServices services(QString::fromLatin1(c.flavor));
        services.configApi->minimum = c.minimum;
        screens::SplashState state(platformWithBuild(kBuild));
        EXPECT_EQ(awaitTask(state.startUp(), "startUp"), c.outcome) << c.flavor;
        // A blocked start goes no further: no services are started behind the dialog.
        const int started = c.outcome == SplashOutcome::blocked ? 0 : 1;
        EXPECT_EQ(services.network->initializeCount, started) << c.flavor;
        EXPECT_EQ(services.auth->initializeCount, started) << c.flavor;
    }
}

// Answers every probe as told; the hosts of these suites lead nowhere.
class ScriptedScanner : public services::ApiScanner {
public:
    // Passes the configuration through unchanged; only the scan is scripted.
    explicit ScriptedScanner(std::shared_ptr<services::AppConfig> config)
        : ApiScanner(std::move(config))
    {
    }
    // Finishes at once with the scan marked done and availability taken from answers, echoing back
    // whichever API was asked for.
    QCoro::Task<services::ApiStatus> scan(services::VandrelApi api) override
    {
        co_return services::ApiStatus { api, answers, services::ApiScanStatus::done };
    }
    // Starts false, so a scanner left unset reports every service as unreachable.
    bool answers = false;
};

// A refreshed session with a loading profile ends at home. A rejected refresh, or failing
// repositories while the service answers, drops the session and goes to login. An unreachable
// service keeps the session and ends offline.
TEST(SplashState, StoredSessionEndsHomeOnLoginOrWaitsForTheService)
{
    struct Case {
        const char* name;
        AuthRefreshResult refresh;
        bool profileLoads;
        bool serviceAnswers;
        SplashOutcome outcome;
        bool disposed;
    };
    const Case cases[] = {
        { "restored", AuthRefreshResult::refreshed, true, true, SplashOutcome::home, false },
        { "refused", AuthRefreshResult::rejected, true, true, SplashOutcome::login, true },
        { "identity service unreachable", AuthRefreshResult::unreachable, true, false, SplashOutcome::offline, false },
        // The repositories fail and the maker's service does not answer either.
        { "service unreachable", AuthRefreshResult::refreshed, false, false, SplashOutcome::offline, false },
        // The repositories fail although the service answers: the stored session cannot be used.
        { "repositories fail", AuthRefreshResult::refreshed, false, true, SplashOutcome::login, true },
    };
    for (const auto& c : cases) {
        SigninServices services;
        // Signed in, so every case starts from a stored session.
        services.auth->signedIn = true;
        services.auth->refreshResult = c.refresh;
        services.journal->profileLoads = c.profileLoads;
        auto scanner = std::make_shared<ScriptedScanner>(services.config);
        scanner->answers = c.serviceAnswers;
        screens::SplashState state(platformWithBuild(kBuild), scanner);
        EXPECT_EQ(awaitTask(state.startUp(), "startUp"), c.outcome) << c.name;
        // The profile is disposed and the user signed out exactly when the session is given up;
        // the offline cases keep both, which the retry below relies on.
        EXPECT_EQ(services.journal->calls.contains(QStringLiteral("profile.dispose")), c.disposed) << c.name;
        EXPECT_EQ(services.auth->isSignedIn(), !c.disposed) << c.name;

        if (c.outcome == SplashOutcome::offline) {
            // Retry once the service answers again.
            services.auth->refreshResult = AuthRefreshResult::refreshed;
            services.journal->profileLoads = true;
            scanner->answers = true;
            // The same state retries through restoreSession, not a new startUp, once refresh,
            // profile and scanner all succeed.
            EXPECT_EQ(awaitTask(state.restoreSession(), "restoreSession"), SplashOutcome::home) << c.name;
        }
    }
}

TEST(SplashState, AFailingStepEndsOnTheLoginPage)
{
    SigninServices services;
    services.auth->signedIn = true;
    // An initialize step that throws must still leave startUp with an outcome, here the login
    // page, rather than an exception reaching awaitTask.
    services.auth->initializeThrows = true;
    screens::SplashState state(platformWithBuild(kBuild));
    EXPECT_EQ(awaitTask(state.startUp(), "startUp"), SplashOutcome::login);
}

// Percent rounds to the nearest whole number, so 1 of 3 gives 33 and 2 of 3 gives 67; a total of
// zero or below, and the prepare step, give 0.
TEST(UpdateProgressDialog, PercentAndTitle)
{
    using services::UpdateProgress;
    struct Case {
        UpdateProgress progress;
        int percent;
    };
    const Case cases[] = {
        { UpdateProgress::downloadFile(0, 100), 0 },
        { UpdateProgress::downloadFile(50, -1), 0 },
        { UpdateProgress::downloadFile(50, 0), 0 },
        { UpdateProgress::downloadFile(1, 3), 33 },
        { UpdateProgress::downloadFile(2, 3), 67 },
        { UpdateProgress::downloadFile(100, 100), 100 },
        { UpdateProgress::prepare(), 0 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(screens::UpdateProgressDialog::percentOf(c.progress), c.percent)
            << c.progress.received << "/" << c.progress.total;
    }
    // An error's title is built from its code alone, here 801; the message m does not appear in
    // it.
    EXPECT_EQ(screens::UpdateProgressDialog::titleOf(
                  UpdateProgress::errorOf(QStringLiteral("u"), services::AppError { 801, QStringLiteral("m") })),
        QStringLiteral("Error 801"));
    // Other steps title the dialog with the product name, checked only as a prefix.
    EXPECT_TRUE(screens::UpdateProgressDialog::titleOf(UpdateProgress::prepare()).startsWith("Vandrel Capture "));
}

} // namespace
