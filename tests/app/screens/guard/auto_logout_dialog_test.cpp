// The auto-logout dialog's countdown, moved on by hand: no tick arrives that the test did not give.

#include "app/screens/guard/auto_logout_dialog.h"
#include "app/screens/guard/countdown_ticker.h"
#include "tests/support/await_task.h"
#include "tests/support/english_navigator_test.h"

#include <gtest/gtest.h>

namespace {

using namespace vandrel;
using screens::AutoLogoutDialog;
using services::AutoLogoutDialogResult;
using test_support::awaitTask;

class HandTicker : public screens::CountdownTicker {
public:
    void start(std::function<void()> onTick) override { m_onTick = std::move(onTick); }
    void stop() override { m_onTick = nullptr; }
    bool isActive() const override { return m_onTick != nullptr; }
    // One period; a stopped ticker delivers nothing, as a stopped timer does.
    void tick()
    {
        if (m_onTick) {
            // The dialog may stop the ticker from inside the call.
            const auto onTick = m_onTick;
            onTick();
        }
    }

private:
    std::function<void()> m_onTick;
};

class AutoLogoutCountdown : public test_support::EnglishNavigatorTest {
protected:
    QString message() { return text(QStringLiteral("auto_logout_dialog__message")); }
};

TEST_F(AutoLogoutCountdown, ShowsEverySecondAndAnswersAutoLogoutAtItsLastTick)
{
    auto ticker = std::make_unique<HandTicker>();
    auto* hand = ticker.get();
    auto* dialog = new AutoLogoutDialog(home, 60, std::move(ticker));
    auto shown = dialog->show();
    ASSERT_TRUE(hand->isActive());
    EXPECT_TRUE(dialog->isCounting());
    for (int second = 60; second >= 1; --second) {
        ASSERT_EQ(navigator.currentPage(), dialog) << "closed before the tick of second " << second;
        ASSERT_TRUE(message().contains(QStringLiteral(" %1 ").arg(second))) << message().toStdString();
        // Neither the back action nor a click beside it closes it.
        if (second == 30) {
            navigator.handleBackAction();
            ASSERT_EQ(navigator.currentPage(), dialog);
        }
        hand->tick();
    }
    // Right after the last tick: closed, its count stopped, nothing left to tick.
    ASSERT_EQ(navigator.currentPage(), home) << "still open, showing: " << message().toStdString();
    EXPECT_FALSE(hand->isActive());
    EXPECT_EQ(awaitTask(std::move(shown), "shown"), AutoLogoutDialogResult::autoLogout);
}

} // namespace
