/*
 * Tests NetworkMonitorImpl against a FakeConnectivity that holds the current result list, counts
 * checks and subscribers, and can emit change events. The monitor is expected to start
 * disconnected and read the results once in initialize(). After that, each emitted event should
 * update its state and call its listeners in order. Destroying the monitor is expected to drop its
 * subscription on the fake.
 */
#include "app/services/network/network_monitor_impl.h"
#include "tests/support/await_task.h"
#include "tests/support/fakes/fake_connectivity.h"

#include <QCoroTask>
#include <gtest/gtest.h>

using vandrel::test_support::awaitTask;

using namespace vandrel::services;
using vandrel::platform::ConnectivityResult;
using vandrel::test_support::FakeConnectivity;

namespace {

struct ConnectedCase {
    const char* name;
    QList<ConnectivityResult> results;
    bool connected;
};

class NetworkMonitorConnected : public testing::TestWithParam<ConnectedCase> { };

TEST_P(NetworkMonitorConnected, ReadsTheResultsAtStartAndOnEveryEvent)
{
    auto connectivity = std::make_shared<FakeConnectivity>();
    connectivity->current = GetParam().results;
    NetworkMonitorImpl monitor(connectivity);
    // Before initialize the monitor answers false, whatever the fake holds.
    EXPECT_FALSE(monitor.isConnected());
    awaitTask(monitor.initialize(), "initialize");
    EXPECT_EQ(monitor.isConnected(), GetParam().connected);

    // The same results arriving as an event give the same answer, and reach the listeners.
    std::optional<bool> heard;
    monitor.addListener([&](bool connected) { heard = connected; });
    // The same list is sent as a change event, so the answer can be compared with the one from
    // initialize.
    connectivity->emitChange(GetParam().results);
    EXPECT_EQ(heard, GetParam().connected);
    EXPECT_EQ(monitor.isConnected(), GetParam().connected);
}

// The cases pin the rule. Any none in the list means disconnected, even beside wifi. Other kinds,
// including other, count as connected, and an empty list also counts as connected.
INSTANTIATE_TEST_SUITE_P(Results, NetworkMonitorConnected,
    testing::Values(ConnectedCase { "wifi", { ConnectivityResult::wifi }, true },
        ConnectedCase { "ethernet_and_vpn", { ConnectivityResult::ethernet, ConnectivityResult::other }, true },
        ConnectedCase { "none", { ConnectivityResult::none }, false },
        ConnectedCase { "none_among_others", { ConnectivityResult::wifi, ConnectivityResult::none }, false },
        ConnectedCase { "nothing_reported", {}, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NetworkMonitor, InitializeIsSilentAndHappensOnce)
{
    auto connectivity = std::make_shared<FakeConnectivity>();
    NetworkMonitorImpl monitor(connectivity);
    int calls = 0;
    monitor.addListener([&](bool) { ++calls; });
    awaitTask(monitor.initialize(), "initialize");
    awaitTask(monitor.initialize(), "initialize");
    // initialize calls no listener. The second call neither checks again nor subscribes again: one
    // check and one subscriber.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(connectivity->checkCount, 1);
    EXPECT_EQ(connectivity->subscriberCount(), 1);
    EXPECT_TRUE(monitor.isInitialized());
}

TEST(NetworkMonitor, EveryEventNotifiesEveryListenerInOrderEvenWhenNothingChanged)
{
    auto connectivity = std::make_shared<FakeConnectivity>();
    NetworkMonitorImpl monitor(connectivity);
    awaitTask(monitor.initialize(), "initialize");
    std::vector<std::pair<int, bool>> heard;
    NetworkMonitor::ListenerId second = 0;
    monitor.addListener([&](bool connected) {
        heard.emplace_back(1, connected);
        // A listener may remove another (or itself) while being called.
        monitor.removeListener(second);
    });
    second = monitor.addListener([&](bool connected) { heard.emplace_back(2, connected); });
    connectivity->emitChange({ ConnectivityResult::wifi });
    connectivity->emitChange({ ConnectivityResult::wifi });
    connectivity->emitChange({ ConnectivityResult::none });
    // Trace: on the first event listener 1 removes listener 2, yet listener 2 is still called for
    // that event. The second, identical wifi event still notifies, but only listener 1 remains.
    // The none event then gives false.
    const std::vector<std::pair<int, bool>> expected { { 1, true }, { 2, true }, { 1, true }, { 1, false } };
    EXPECT_EQ(heard, expected);
}

TEST(NetworkMonitor, StopsFollowingWhenDestroyed)
{
    auto connectivity = std::make_shared<FakeConnectivity>();
    {
        NetworkMonitorImpl monitor(connectivity);
        awaitTask(monitor.initialize(), "initialize");
        EXPECT_EQ(connectivity->subscriberCount(), 1);
    }
    EXPECT_EQ(connectivity->subscriberCount(), 0);
    // With no subscriber left, this event must not reach the destroyed monitor.
    connectivity->emitChange({ ConnectivityResult::none });
}

} // namespace
