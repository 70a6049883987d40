// The lifecycle adapter: what the platform's reports mean, and a minimised window reaching the
// observers through the same dispatch as a fed change.

#include "platform/engine/app/app_lifecycle.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using vandrel::engine::AppLifecycle;
using vandrel::engine::AppLifecycleState;
using S = AppLifecycleState;

// Registers itself on construction and leaves on destruction, so a Recorder only hears changes
// during its own lifetime.
class Recorder : public vandrel::engine::AppLifecycleObserver {
public:
    Recorder() { AppLifecycle::instance().addObserver(this); }
    ~Recorder() override { AppLifecycle::instance().removeObserver(this); }
    void didChangeAppLifecycleState(S state) override { states.push_back(state); }
    std::vector<S> states;
};

// A minimised window turns inactive into hidden, so that case never maps to paused. Only a
// suspended report gives paused.
TEST(AppLifecycle, PlatformReportsMapToStatesAndFocusElsewhereIsNeverPaused)
{
    struct Case {
        Qt::ApplicationState platform;
        bool minimised;
        S expected;
    };
    const Case cases[] = {
        { Qt::ApplicationActive, false, S::resumed },
        { Qt::ApplicationInactive, false, S::inactive },
        { Qt::ApplicationInactive, true, S::hidden },
        { Qt::ApplicationHidden, false, S::hidden },
        { Qt::ApplicationSuspended, false, S::paused },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppLifecycle::platformState(c.platform, c.minimised), c.expected)
            << int(c.platform) << " minimised " << c.minimised;
    }
}

TEST(AppLifecycle, MinimisingAndRestoringTheWindowPassThroughInactive)
{
    auto& lifecycle = AppLifecycle::instance();
    // The singleton is told to follow platform reports, so a window's state changes reach it.
    lifecycle.followPlatform();
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Resumed is set before the recorders exist, so they record only the changes the minimise
    // causes.
    lifecycle.handleAppLifecycleStateChanged(S::resumed);
    Recorder first;
    Recorder second;

    window.showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lifecycle.state() == S::hidden; }, 2000));
    // Minimising is dispatched as two changes, inactive and then hidden, and both observers
    // receive the same sequence.
    EXPECT_EQ(first.states, (std::vector<S> { S::inactive, S::hidden }));
    EXPECT_EQ(second.states, first.states);

    first.states.clear();
    window.showNormal();
    // Only the first recorded state after restoring is checked, after clearing what the minimise
    // left.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lifecycle.state() != S::hidden; }, 2000));
    // Offscreen the application never becomes active: restored means back in view, not resumed.
    EXPECT_EQ(first.states.front(), S::inactive);
}

TEST(AppLifecycle, FedChangesReachEveryObserverOnceAndAnObserverMayLeaveDuringDispatch)
{
    auto& lifecycle = AppLifecycle::instance();
    // Resetting the singleton to resumed first makes the first change fed below a real change.
    lifecycle.handleAppLifecycleStateChanged(S::resumed);
    Recorder watcher;
    struct Leaver : vandrel::engine::AppLifecycleObserver {
        void didChangeAppLifecycleState(S) override
        {
            ++calls;
            // The observer removes itself while the change is still being dispatched.
            AppLifecycle::instance().removeObserver(this);
        }
        int calls = 0;
    } leaver;
    lifecycle.addObserver(&leaver);
    lifecycle.handleAppLifecycleStateChanged(S::inactive);
    lifecycle.handleAppLifecycleStateChanged(S::paused);
    // A repeated state is not dispatched again, so the watcher sees paused only once.
    lifecycle.handleAppLifecycleStateChanged(S::paused);
    EXPECT_EQ(watcher.states, (std::vector<S> { S::inactive, S::paused }));
    // The leaver saw only the first change, because it left during that dispatch.
    EXPECT_EQ(leaver.calls, 1);
    // The singleton is left resumed for later tests.
    lifecycle.handleAppLifecycleStateChanged(S::resumed);
}

} // namespace
