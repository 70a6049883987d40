/*
 * Drives AutoLogoutImpl with a fake executor, settings API, dialog and clock, so timers fire only
 * when the test advances the clock. initialize asks the settings API for the organisation's
 * settings; an allowed organisation leaves the guard idle with an expiry its timeout ahead, and
 * anything else disables it. While the guard is idle, one timer opens the dialog a minute before
 * expiry. A running task or an excluded page stops the count, and returning to idle restarts the
 * full timeout. Background keeps the expiry; foreground then either logs out automatically or
 * starts over.
 */
#include "app/services/guard/auto_logout_impl.h"
#include "tests/support/await_task.h"
#include "tests/support/fakes/fake_clock.h"
#include "tests/support/fakes/guard_fakes.h"

#include <gtest/gtest.h>

using vandrel::test_support::awaitTask;

using namespace vandrel::services;
using namespace vandrel::test_support;
using namespace std::chrono_literals;

namespace {

// Bundles the guard with its fakes. By default the organisation allows auto logout with a timeout
// of 10, which the tests read back as 600 seconds.
struct Guard {
    explicit Guard(std::optional<VandrelOrganizationSetting> settings = FakeOrganizationSettingApi::allowing(true, 10))
    {
        settingsApi->settings = std::move(settings);
    }
    // Can be called again to model a new sign-in. Each logout the guard asks for is recorded with
    // its automatic flag.
    void initialize()
    {
        awaitTask(guard.initialize(
                      nullptr, [this](bool automatic) { logouts.push_back(automatic); }, "org-1", "token-1"),
            "initialize");
    }
    // The fakes are declared before guard, so member order constructs them before they are handed
    // to it.
    std::shared_ptr<FakeTaskExecutor> executor = std::make_shared<FakeTaskExecutor>();
    std::shared_ptr<FakeOrganizationSettingApi> settingsApi = std::make_shared<FakeOrganizationSettingApi>();
    std::shared_ptr<FakeAutoLogoutDialog> dialog = std::make_shared<FakeAutoLogoutDialog>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    AutoLogoutImpl guard { executor, settingsApi, dialog, clock };
    std::vector<bool> logouts;
};

TEST(AutoLogout, WarnsOneMinuteBeforeTheTimeoutWithASixtySecondCountdown)
{
    Guard g;
    g.initialize();
    EXPECT_EQ(g.settingsApi->requests, (std::vector<std::pair<QString, QString>> { { "org-1", "token-1" } }));
    EXPECT_EQ(g.guard.status(), AutoLogoutStatus::idle);
    EXPECT_EQ(g.guard.expiry(), g.clock->now().addSecs(600));
    // The warning is due at 540 seconds: 600 less the 60-second countdown.
    g.clock->advance(9min - 1s);
    EXPECT_FALSE(g.dialog->isOpen());
    g.clock->advance(1s);
    ASSERT_TRUE(g.dialog->isOpen());
    EXPECT_EQ(g.dialog->countdowns, std::vector<int> { 60 });
    // The dialog itself excludes the guard: no count while it is open.
    EXPECT_EQ(g.guard.status(), AutoLogoutStatus::excludePage);
    // While the page is excluded there is no expiry at all.
    EXPECT_FALSE(g.guard.expiry());
}

struct DialogCase {
    const char* name;
    // An empty result stands for the user choosing to stay.
    std::optional<AutoLogoutDialogResult> result;
    std::vector<bool> logouts;
};

class AutoLogoutDialogAnswer : public testing::TestWithParam<DialogCase> { };

TEST_P(AutoLogoutDialogAnswer, LogsOutAsChosenOrStartsAFullTimeout)
{
    Guard g;
    g.initialize();
    g.clock->advance(9min);
    ASSERT_TRUE(g.dialog->isOpen());
    // The answer arrives 20 seconds into the countdown.
    g.clock->advance(20s);
    g.dialog->answer(GetParam().result);
    EXPECT_EQ(g.logouts, GetParam().logouts);
    // Staying restarts a full 600 seconds from the answer, so nine more minutes bring a second
    // countdown.
    if (!GetParam().result) {
        EXPECT_EQ(g.guard.status(), AutoLogoutStatus::idle);
        EXPECT_EQ(g.guard.expiry(), g.clock->now().addSecs(600));
        g.clock->advance(9min);
        EXPECT_EQ(g.dialog->countdowns.size(), 2u);
    }
}

// A countdown that runs out logs out with automatic set to true; the user's own logout passes
// false.
INSTANTIATE_TEST_SUITE_P(Results, AutoLogoutDialogAnswer,
    testing::Values(DialogCase { "stay", std::nullopt, {} },
        DialogCase { "countdown_ran_out", AutoLogoutDialogResult::autoLogout, { true } },
        DialogCase { "user_logged_out", AutoLogoutDialogResult::logout, { false } }),
    [](const auto& info) { return std::string(info.param.name); });

struct SettingsCase {
    const char* name;
    std::optional<VandrelOrganizationSetting> settings;
    std::optional<AutoLogoutStatus> status;
    int timeoutSeconds;
};

class AutoLogoutSettings : public testing::TestWithParam<SettingsCase> { };

TEST_P(AutoLogoutSettings, DecideWhetherTheGuardRuns)
{
    Guard g(GetParam().settings);
    g.initialize();
    EXPECT_EQ(g.guard.status(), GetParam().status);
    EXPECT_EQ(g.guard.timeoutSeconds(), GetParam().timeoutSeconds);
}

// A failed request or empty settings disable the guard with no timeout. A refused or missing
// allowance also disables it but still reports the timeout, with 5 giving 300 seconds. An allowed
// organisation without a timeout is idle at zero.
INSTANTIATE_TEST_SUITE_P(Settings, AutoLogoutSettings,
    testing::Values(SettingsCase { "request_failed", std::nullopt, AutoLogoutStatus::disable, 0 },
        SettingsCase { "no_permissions", VandrelOrganizationSetting {}, AutoLogoutStatus::disable, 0 },
        SettingsCase { "not_allowed", FakeOrganizationSettingApi::allowing(false, 5), AutoLogoutStatus::disable, 300 },
        SettingsCase { "allowance_missing", FakeOrganizationSettingApi::allowing(std::nullopt, 5),
            AutoLogoutStatus::disable, 300 },
        SettingsCase { "allowed", FakeOrganizationSettingApi::allowing(true, 30), AutoLogoutStatus::idle, 1800 },
        SettingsCase { "allowed_without_timeout", FakeOrganizationSettingApi::allowing(true, std::nullopt),
            AutoLogoutStatus::idle, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AutoLogout, WithoutATimeoutTheWarningComesAsSoonAsTheGuardIsIdle)
{
    Guard g(FakeOrganizationSettingApi::allowing(true, std::nullopt));
    g.initialize();
    // With a zero timeout the warning time is already past, so advancing by nothing fires it.
    g.clock->advance(0ms);
    EXPECT_TRUE(g.dialog->isOpen());
}

TEST(AutoLogout, DisableIgnoresEveryStatusChange)
{
    Guard g(FakeOrganizationSettingApi::allowing(false, 1));
    g.initialize();
    for (auto status : { AutoLogoutStatus::idle, AutoLogoutStatus::taskRunning, AutoLogoutStatus::excludePage,
             AutoLogoutStatus::excludePageAndTaskRunning }) {
        g.guard.setStatus(status);
        EXPECT_EQ(g.guard.status(), AutoLogoutStatus::disable);
    }
    // Executor changes are ignored too, and no timer is ever queued.
    g.executor->setStatus(TaskExecutorStatus::running);
    g.executor->setStatus(TaskExecutorStatus::idle);
    g.clock->advance(1h);
    EXPECT_EQ(g.guard.status(), AutoLogoutStatus::disable);
    EXPECT_TRUE(g.dialog->countdowns.empty());
    EXPECT_EQ(g.clock->pendingCount(), 0);
}

TEST(AutoLogout, AnUploadStopsTheCountAndItsEndRestartsTheFullTimeout)
{
    Guard g;
    g.initialize();
    g.clock->advance(5min);
    g.executor->setStatus(TaskExecutorStatus::running);
    EXPECT_EQ(g.guard.status(), AutoLogoutStatus::taskRunning);
    EXPECT_FALSE(g.guard.expiry());
    g.clock->advance(30min);
    EXPECT_FALSE(g.dialog->isOpen());
    g.executor->setStatus(TaskExecutorStatus::idle);
    EXPECT_EQ(g.guard.status(), AutoLogoutStatus::idle);
    EXPECT_EQ(g.guard.expiry(), g.clock->now().addSecs(600));
    g.clock->advance(9min - 1s);
    EXPECT_FALSE(g.dialog->isOpen());
    g.clock->advance(1s);
    EXPECT_TRUE(g.dialog->isOpen());
}

TEST(AutoLogout, HighLoadPageAndUploadExcludeTogetherAndEndOneAtATime)
{
    Guard g;
    // The upload is already running at sign-in, so initialize starts in taskRunning.
    g.executor->setStatus(TaskExecutorStatus::running);
    g.initialize();
    EXPECT_EQ(g.guard.status(), AutoLogoutStatus::taskRunning);
    // The recorder opens while the upload runs.
    g.guard.setStatus(AutoLogoutStatus::excludePage);
    EXPECT_EQ(g.guard.status(), AutoLogoutStatus::excludePageAndTaskRunning);
    // The recorder closes; the upload still runs.
    g.guard.setStatus(AutoLogoutStatus::idle);
    EXPECT_EQ(g.guard.status(), AutoLogoutStatus::taskRunning);
    // No timer is queued while any exclusion remains.
    EXPECT_EQ(g.clock->pendingCount(), 0);
    // The upload ends: the count starts.
    g.executor->setStatus(TaskExecutorStatus::idle);
    EXPECT_EQ(g.guard.status(), AutoLogoutStatus::idle);
    EXPECT_EQ(g.clock->pendingCount(), 1);

    // The other order: the upload ends first while the page stays open.
    g.guard.setStatus(AutoLogoutStatus::excludePage);
    g.executor->setStatus(TaskExecutorStatus::running);
    EXPECT_EQ(g.guard.status(), AutoLogoutStatus::excludePageAndTaskRunning);
    g.executor->setStatus(TaskExecutorStatus::idle);
    // The page exclusion alone still holds, and no timer is queued.
    EXPECT_EQ(g.guard.status(), AutoLogoutStatus::excludePage);
    EXPECT_EQ(g.clock->pendingCount(), 0);
}

TEST(AutoLogout, BackgroundPastTheExpiryLogsOutAutomaticallyOnReturn)
{
    Guard g;
    g.initialize();
    g.clock->advance(2min);
    // Going to background two minutes in keeps the expiry eight minutes ahead.
    g.guard.enterBackground();
    EXPECT_TRUE(g.guard.expiry());
    // No warning while in the background: the timer is stopped, the expiry kept.
    g.clock->advance(9min);
    EXPECT_FALSE(g.dialog->isOpen());
    // isExpired compares the clock with the kept expiry, which is now past.
    EXPECT_TRUE(g.guard.isExpired());
    awaitTask(g.guard.enterForeground(), "enterForeground");
    EXPECT_EQ(g.logouts, std::vector<bool> { true });
}

TEST(AutoLogout, ReturningBeforeTheExpiryRestartsTheFullTimeout)
{
    Guard g;
    g.initialize();
    g.clock->advance(2min);
    g.guard.enterBackground();
    g.clock->advance(5min);
    // Back after seven minutes in all, before the expiry: no logout, and a fresh 600 seconds from
    // now.
    awaitTask(g.guard.enterForeground(), "enterForeground");
    EXPECT_TRUE(g.logouts.empty());
    EXPECT_EQ(g.guard.expiry(), g.clock->now().addSecs(600));
    g.clock->advance(9min - 1s);
    EXPECT_FALSE(g.dialog->isOpen());
    g.clock->advance(1s);
    EXPECT_TRUE(g.dialog->isOpen());
}

// Outside idle, the background and foreground calls have no effect, even an hour later.
TEST(AutoLogout, BackgroundAndForegroundOutsideIdleChangeNothing)
{
    Guard g;
    g.executor->setStatus(TaskExecutorStatus::running);
    g.initialize();
    g.guard.enterBackground();
    g.clock->advance(1h);
    awaitTask(g.guard.enterForeground(), "enterForeground");
    EXPECT_TRUE(g.logouts.empty());
    EXPECT_EQ(g.guard.status(), AutoLogoutStatus::taskRunning);
}

TEST(AutoLogout, ANewSignInReplacesTheEarlierWarning)
{
    Guard g;
    g.initialize();
    g.clock->advance(8min);
    // The next sign-in: the organisation now allows 30 minutes.
    g.settingsApi->settings = FakeOrganizationSettingApi::allowing(true, 30);
    g.initialize();
    // The earlier warning timer was replaced, not added to.
    EXPECT_EQ(g.clock->pendingCount(), 1);
    g.clock->advance(2min);
    EXPECT_FALSE(g.dialog->isOpen());
    // The new warning comes 29 minutes after the second sign-in: 1800 seconds less the 60-second
    // countdown.
    g.clock->advance(27min);
    EXPECT_TRUE(g.dialog->isOpen());
    // The executor listener was added once.
    EXPECT_EQ(g.executor->listenerCount(), 1);
}

// Disabling the guard on the second sign-in also cancels the timer the first sign-in queued.
TEST(AutoLogout, ASignInThatDisablesTheGuardLeavesNoWarningBehind)
{
    Guard g;
    g.initialize();
    g.settingsApi->settings = FakeOrganizationSettingApi::allowing(false, 10);
    g.initialize();
    g.clock->advance(1h);
    EXPECT_FALSE(g.dialog->isOpen());
    EXPECT_EQ(g.guard.status(), AutoLogoutStatus::disable);
}

} // namespace
