/*
 * Tests the IP-restriction guard, which asks an API whether the current address may use the
 * service and opens a dialog naming the address when the answer is a refusal. Each test builds a
 * Guard fixture that wires fake auth, API, connectivity and dialog around a real network monitor.
 * It then drives the guard through initialize, resume, pause and connectivity changes. Results are
 * read from the tokens the fake API received and the addresses the fake dialog showed. Two
 * parameterised suites list which triggers must send checks and which late answers must be
 * ignored.
 */
#include "app/services/guard/ip_restriction_impl.h"
#include "app/services/network/network_monitor_impl.h"
#include "tests/support/await_task.h"
#include "tests/support/fakes/fake_auth_handler.h"
#include "tests/support/fakes/fake_connectivity.h"
#include "tests/support/fakes/guard_fakes.h"

#include <gtest/gtest.h>

using vandrel::test_support::awaitTask;

using namespace vandrel::services;
using namespace vandrel::test_support;
using vandrel::platform::ConnectivityResult;

namespace {

// A refusal answer: the first field is false (access not allowed), and the second is the address
// the dialog should name.
AccessIpResult denied(const QString& ip)
{
    return AccessIpResult { false, ip };
}

// The guard over a real network monitor on scripted connectivity.
struct Guard {
    Guard()
    {
        // Signed in by default, so checks can go out unless a case clears this flag.
        auth->signedIn = true;
        // awaitTask blocks until the monitor's initialize task finishes, so every test starts with
        // a ready monitor.
        awaitTask(monitor->initialize(), "initialize");
    }
    std::shared_ptr<FakeAuthHandler> auth = std::make_shared<FakeAuthHandler>();
    std::shared_ptr<FakeIpRestrictionApi> api = std::make_shared<FakeIpRestrictionApi>();
    std::shared_ptr<FakeConnectivity> connectivity = std::make_shared<FakeConnectivity>();
    std::shared_ptr<NetworkMonitorImpl> monitor = std::make_shared<NetworkMonitorImpl>(connectivity);
    std::shared_ptr<FakeIpRestrictionDialog> dialog = std::make_shared<FakeIpRestrictionDialog>();
    // Declared last because members are built in declaration order, so every collaborator exists
    // before the guard takes it.
    IpRestrictionImpl guard { auth, api, monitor, dialog };
};

TEST(IpRestriction, ResumeChecksAtOnceAndARefusalOpensTheDialogWithTheAddress)
{
    Guard g;
    // A new guard starts suspended and sends nothing until initialize or resume.
    EXPECT_EQ(g.guard.status(), IpRestrictionStatus::suspend);
    g.guard.initialize(nullptr);
    EXPECT_EQ(g.guard.status(), IpRestrictionStatus::detect);
    // Initialize moves the guard to detect and sends one check at once, carrying the fake auth's
    // token.
    ASSERT_EQ(g.api->tokens, std::vector<QString> { "token-1" });
    g.api->answer(denied("203.0.113.9"));
    EXPECT_EQ(g.dialog->shownFor, std::vector<QString> { "203.0.113.9" });
}

TEST(IpRestriction, AllowedOrMissingAnswersOpenNothing)
{
    Guard g;
    g.guard.resume();
    g.api->answer(AccessIpResult { true, "198.51.100.1" });
    g.guard.resume();
    g.api->answer(std::nullopt);
    EXPECT_TRUE(g.dialog->shownFor.empty());
}

// Which reconnect-or-resume situations send a check.
struct TriggerCase {
    const char* name;
    std::function<void(Guard&)> arrange;
    std::function<void(Guard&)> trigger;
    int checks;
};

class IpRestrictionTrigger : public testing::TestWithParam<TriggerCase> { };

TEST_P(IpRestrictionTrigger, SendsTheExpectedChecks)
{
    Guard g;
    // Every check is answered at once with an allowed result, so the count depends only on how
    // many checks were sent.
    g.api->immediate = std::optional<AccessIpResult>(AccessIpResult { true, "198.51.100.1" });
    GetParam().arrange(g);
    // Drops the checks sent during arrange (such as by resume), so only the trigger's checks are
    // counted.
    g.api->tokens.clear();
    GetParam().trigger(g);
    EXPECT_EQ(int(g.api->tokens.size()), GetParam().checks);
}

INSTANTIATE_TEST_SUITE_P(Cases, IpRestrictionTrigger,
    testing::Values(TriggerCase { "two_identical_reconnects_check_twice", [](Guard& g) { g.guard.resume(); },
                        [](Guard& g) {
                            // An identical connectivity result still counts as a reconnect and
                            // sends a second check.
                            g.connectivity->emitChange({ ConnectivityResult::wifi });
                            g.connectivity->emitChange({ ConnectivityResult::wifi });
                        },
                        2 },
        TriggerCase { "disconnect_checks_nothing", [](Guard& g) { g.guard.resume(); },
            [](Guard& g) { g.connectivity->emitChange({ ConnectivityResult::none }); }, 0 },
        TriggerCase { "paused_reconnect_checks_nothing",
            [](Guard& g) {
                // Pausing after resume stops reconnects from sending checks.
                g.guard.resume();
                g.guard.pause();
            },
            [](Guard& g) { g.connectivity->emitChange({ ConnectivityResult::ethernet }); }, 0 },
        TriggerCase { "resume_after_pause_checks_at_once", [](Guard& g) { g.guard.pause(); },
            [](Guard& g) { g.guard.resume(); }, 1 },
        TriggerCase { "never_initialised_reconnect_checks_nothing", [](Guard&) {},
            [](Guard& g) { g.connectivity->emitChange({ ConnectivityResult::wifi }); }, 0 },
        TriggerCase { "signed_out_checks_nothing", [](Guard& g) { g.auth->signedIn = false; },
            [](Guard& g) {
                // signedIn was cleared in arrange, so neither the resume nor the reconnect sends a
                // check.
                g.guard.resume();
                g.connectivity->emitChange({ ConnectivityResult::wifi });
            },
            0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IpRestriction, WhileTheDialogShowsNeitherReconnectNorResumeOpensASecond)
{
    Guard g;
    g.guard.resume();
    g.api->answer(denied("203.0.113.9"));
    // The refusal leaves the fake dialog showing.
    ASSERT_TRUE(g.dialog->showing);
    g.guard.resume();
    g.connectivity->emitChange({ ConnectivityResult::wifi });
    // Neither the resume nor the reconnect sent a check while the dialog was up.
    EXPECT_EQ(g.api->outstanding(), 0);
    EXPECT_EQ(g.dialog->shownFor.size(), 1u);
    g.dialog->close();
    // Once the dialog closes, a reconnect checks again.
    g.connectivity->emitChange({ ConnectivityResult::wifi });
    EXPECT_EQ(g.api->outstanding(), 1);
}

// An answer that arrives after the situation changed must not open the dialog.
struct LateAnswerCase {
    const char* name;
    std::function<void(Guard&)> meanwhile;
};

class IpRestrictionLateAnswer : public testing::TestWithParam<LateAnswerCase> { };

TEST_P(IpRestrictionLateAnswer, OpensNothing)
{
    Guard g;
    g.guard.resume();
    // One check is pending, and meanwhile changes the situation before it is answered.
    ASSERT_EQ(g.api->outstanding(), 1);
    GetParam().meanwhile(g);
    g.api->answer(denied("203.0.113.9"));
    // The refusal names this address, so any dialog for it could only come from the late answer.
    const auto shownAfter = std::count(g.dialog->shownFor.begin(), g.dialog->shownFor.end(), "203.0.113.9");
    EXPECT_EQ(shownAfter, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, IpRestrictionLateAnswer,
    testing::Values(LateAnswerCase { "after_pause", [](Guard& g) { g.guard.pause(); } },
        LateAnswerCase { "after_pause_and_resume",
            [](Guard& g) {
                // The resume below gets its check answered at once as allowed, so the refusal that
                // follows can only belong to the earlier check.
                g.api->immediate = std::optional<AccessIpResult>(AccessIpResult { true, "x" });
                g.guard.pause();
                g.guard.resume();
            } },
        LateAnswerCase { "after_logout", [](Guard& g) { g.auth->signedIn = false; } },
        LateAnswerCase { "while_the_dialog_shows", [](Guard& g) { g.dialog->showing = true; } }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
