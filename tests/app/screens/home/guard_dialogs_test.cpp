// The auto-logout dialog, the IP-restriction page and the alert page, on the application's
// navigator, with a scripted session and IP check.

#include "tests/support/fakes/fake_auth_handler.h"
#include "tests/support/fakes/guard_fakes.h"

#include "app/screens/guard/alert_page_dialog.h"
#include "app/screens/guard/auto_logout_countdown_presenter.h"
#include "app/screens/guard/auto_logout_dialog.h"
#include "app/screens/guard/ip_restriction_dialog.h"
#include "app/screens/guard/ip_restriction_notice_presenter.h"
#include "app/services/locator/service_locator.h"
#include "platform/engine/navigation/navigator.h"
#include "tests/support/await_task.h"
#include "tests/support/english_navigator_test.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using vandrel::test_support::awaitTask;

namespace {

using namespace vandrel;
using screens::AutoLogoutDialog;
using screens::IpRestrictionDialog;
using services::AccessIpResult;
using services::AutoLogoutDialogResult;

// Each test gets a signed-in fake session and a fake IP check, registered in a freshly reset
// locator. TearDown takes down the navigator before emptying the locator.
class GuardDialogTest : public test_support::EnglishNavigatorTest {
protected:
    void SetUp() override
    {
        EnglishNavigatorTest::SetUp();
        auto& locator = services::ServiceLocator::instance();
        locator.reset();
        auth = std::make_shared<test_support::FakeAuthHandler>();
        auth->signedIn = true;
        api = std::make_shared<test_support::FakeIpRestrictionApi>();
        locator.registerSingleton<services::AuthHandler>(auth);
        locator.registerSingleton<services::IpRestrictionApi>(api);
    }
    void TearDown() override
    {
        EnglishNavigatorTest::TearDown();
        services::ServiceLocator::instance().reset();
    }

    std::shared_ptr<test_support::FakeAuthHandler> auth;
    std::shared_ptr<test_support::FakeIpRestrictionApi> api;
};

TEST_F(GuardDialogTest, CountdownShowsEverySecondAndEndsWithAutoLogoutAfterItsLastTick)
{
    screens::AutoLogoutCountdownPresenter presenter;
    // The presenter opens the dialog on top of home with a 60-second count. The test moves the
    // count itself, calling tick once per second.
    auto shown = presenter.show(home, 60);
    auto* dialog = find<AutoLogoutDialog>(AutoLogoutDialog::kObjectName);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isCounting());
    EXPECT_EQ(text("auto_logout_dialog__title"), "Your session is about to end");
    for (int second = 60; second >= 1; --second) {
        // The spaces around the number stop it matching inside a longer one. For example, " 6 "
        // does not match "60" or "16".
        ASSERT_TRUE(text("auto_logout_dialog__message").contains(QStringLiteral(" %1 ").arg(second))) << second;
        // Neither the back action nor a click beside it closes it.
        if (second == 30) {
            navigator.handleBackAction();
            EXPECT_EQ(navigator.currentPage(), dialog);
        }
        // The 60th tick, made while the message shows 1, ends the count.
        dialog->tick();
    }
    // After the last tick the task answers autoLogout, and home is the current page again.
    EXPECT_EQ(awaitTask(std::move(shown), "shown"), AutoLogoutDialogResult::autoLogout);
    EXPECT_EQ(navigator.currentPage(), home);
}

TEST_F(GuardDialogTest, CountdownButtonsAnswerAndTheExpiredFormHasOneButton)
{
    struct Case {
        const char* name;
        int seconds;
        const char* button;
        std::optional<AutoLogoutDialogResult> result;
    };
    // Continue answers with no result, and OK answers logout. The expired form, built with zero
    // seconds, is not counting, has no continue button, and shows the logged-out title with an OK
    // button.
    const Case cases[] = {
        { "continue", 60, "auto_logout_dialog__continue_button", std::nullopt },
        { "logout", 60, "auto_logout_dialog__ok_button", AutoLogoutDialogResult::logout },
        { "expired", 0, "auto_logout_dialog__ok_button", AutoLogoutDialogResult::logout },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialog = c.seconds > 0 ? new AutoLogoutDialog(home, c.seconds) : AutoLogoutDialog::expired(home);
        auto shown = dialog->show();
        EXPECT_EQ(dialog->isCounting(), c.seconds > 0);
        EXPECT_EQ(find<QPushButton>("auto_logout_dialog__continue_button") != nullptr, c.seconds > 0);
        if (c.seconds == 0) {
            EXPECT_EQ(text("auto_logout_dialog__title"), "You have been logged out");
            EXPECT_EQ(find<QPushButton>("auto_logout_dialog__ok_button")->text(), "OK");
        }
        find<QPushButton>(c.button)->click();
        EXPECT_EQ(awaitTask(std::move(shown), "shown"), c.result);
        EXPECT_EQ(navigator.currentPage(), home);
        // Lets queued events from the closed dialog run before the next case opens one.
        QTest::qWait(1);
    }
}

TEST_F(GuardDialogTest, IpPageShowsOnceAndItsFlagFallsWhenTheStackIsCleared)
{
    screens::IpRestrictionNoticePresenter presenter;
    // The page is pushed above home, and the presenter marks itself as showing.
    auto first = presenter.show(home, "203.0.113.9");
    EXPECT_TRUE(presenter.isShowing());
    ASSERT_EQ(navigator.currentPage()->objectName(), IpRestrictionDialog::kObjectName);
    EXPECT_TRUE(text("ip_restriction_dialog__ip_message").contains("203.0.113.9"));
    // A second refusal while it shows opens nothing.
    awaitTask(presenter.show(home, "203.0.113.10"), "show");
    // Two routes, home and the first page: the second show returned without pushing anything.
    EXPECT_EQ(navigator.routeCount(), 2);
    navigator.handleBackAction();
    // The back action leaves the page in place.
    EXPECT_EQ(navigator.routeCount(), 2);

    // A logout clears every page: the flag must come down, or no page would show again.
    navigator.clearAndShowRoute(new QLabel("login"));
    // Clearing the stack completes the first show, and the presenter's flag falls with it.
    awaitTask(std::move(first), "first");
    EXPECT_FALSE(presenter.isShowing());
    auto again = presenter.show(navigator.currentPage(), QString());
    EXPECT_TRUE(presenter.isShowing());
    // With an empty address, the page has no IP message label.
    EXPECT_EQ(find<QLabel>("ip_restriction_dialog__ip_message"), nullptr);
    // Clearing the stack again completes the second show before the test ends.
    navigator.clearAndShowRoute(new QWidget);
    awaitTask(std::move(again), "again");
}

TEST_F(GuardDialogTest, IpPageRefreshClosesOnlyWhenAllowedOrSignedOut)
{
    struct Case {
        const char* name;
        bool signedIn;
        std::optional<AccessIpResult> answer;
        bool closes;
        int requests;
    };
    AccessIpResult refused;
    refused.allowed = false;
    AccessIpResult allowed;
    allowed.allowed = true;
    // Only an allowed answer, or a signed-out session, closes the page. A signed-out session
    // closes it without sending any request, so zero tokens are expected.
    const Case cases[] = {
        { "refused", true, refused, false, 1 },
        { "failed", true, std::nullopt, false, 1 },
        { "allowed", true, allowed, true, 1 },
        { "signed_out", false, std::nullopt, true, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auth->signedIn = c.signedIn;
        // Each IP check is recorded as a token, so clearing them first makes the count this case's
        // own.
        api->tokens.clear();
        api->immediate = c.answer;
        auto shown = IpRestrictionDialog::show(home, "198.51.100.7");
        auto* page = qobject_cast<IpRestrictionDialog*>(navigator.currentPage());
        ASSERT_NE(page, nullptr);
        // A one-millisecond wait lets the page settle before its visibility is checked.
        QTest::qWait(1);
        // The gallery note shows only without the permission, which this platform always has.
        EXPECT_FALSE(find("ip_restriction_dialog__permission_message")->isVisible());
        awaitTask(page->refreshPressed(), "refreshPressed");
        EXPECT_EQ(int(api->tokens.size()), c.requests);
        EXPECT_EQ(navigator.currentPage() == home, c.closes);
        if (!c.closes) {
            EXPECT_TRUE(IpRestrictionDialog::isShowing());
            // A page that stayed open is popped by hand, so its show task can complete.
            navigator.popRoute(page);
        }
        awaitTask(std::move(shown), "shown");
        // The static flag falls once the page is gone, whichever way it closed.
        EXPECT_FALSE(IpRestrictionDialog::isShowing());
    }
}

TEST_F(GuardDialogTest, AlertPageRefusesTheBackActionAndLeavesClosingToItsCaller)
{
    int confirmed = 0;
    // The callback counts the confirm presses.
    auto* page = new screens::AlertPageDialog("Company domain", "Ask your administrator.", "OK", [&] { ++confirmed; });
    navigator.pushRoute(page, screens::AlertPageDialog::routeOptions());
    EXPECT_EQ(text("alert_page_dialog__title"), "Company domain");
    EXPECT_EQ(text("alert_page_dialog__message"), "Ask your administrator.");
    navigator.handleBackAction();
    EXPECT_EQ(navigator.currentPage(), page);
    page->confirmButton()->click();
    EXPECT_EQ(confirmed, 1);
    // Confirming only calls the callback: the page stays open until its caller pops it.
    EXPECT_EQ(navigator.currentPage(), page);
}

} // namespace
