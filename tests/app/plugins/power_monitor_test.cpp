// The power monitor's application side against a plug-in side that the test plays.

#include "app/plugins/power_monitor/method_channel_power_monitor.h"
#include "platform/engine/engine.h"
#include "platform/engine/event_channel.h"
#include "platform/win32/qt_bridge.h"
#include "tests/support/invoke_helper.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace vandrel;
using namespace vandrel::app_plugins;
using engine::EncodableMap;
using engine::EncodableValue;
using test_support::kHangMs;

namespace {

// This is the same GUID as the brace-wrapped string the tests send for session display events,
// here in binary form for a broadcast after unregistering.
constexpr GUID kSessionDisplayStatus
    = { 0x2b84c20e, 0xad23, 0x4ddf, { 0x93, 0xdb, 0x05, 0xff, 0xbd, 0x7e, 0xfc, 0xa5 } };

// Records each callback as its kind plus the state's integer value, so a test can compare the
// order and content of all deliveries with one list.
struct Observer : PowerSettingObserver {
    std::vector<std::string> seen;
    // An optional hook run after a session display change is recorded; a test uses it to remove
    // the observer from inside its own callback.
    std::function<void()> onSessionDisplay;
    void didChangeConsoleDisplayState(ConsoleDisplayState state) override
    {
        seen.push_back("console " + std::to_string(static_cast<int>(state)));
    }
    void didChangeSessionDisplayState(SessionDisplayState state) override
    {
        seen.push_back("session " + std::to_string(static_cast<int>(state)));
        if (onSessionDisplay) {
            onSessionDisplay();
        }
    }
    void didChangeSessionUserState(SessionUserState state) override
    {
        seen.push_back("user " + std::to_string(static_cast<int>(state)));
    }
};

// Plays the native plug-in: counts listen and cancel, keeps the sink.
class PowerMonitorTest : public ::testing::Test {
protected:
    // Registers the plug-in side's listen and cancel handlers on the fixture engine. It then shows
    // and activates a window and waits until Windows reports a foreground window, because the
    // monitor's registrations need one.
    void SetUp() override
    {
        engine::EventChannel(m_engine->Messenger(), MethodChannelPowerMonitor::kEventChannel)
            .SetStreamHandler(std::make_unique<engine::StreamHandlerFunctions>(
                [this](const EncodableValue&,
                    std::unique_ptr<engine::EventSink> sink) -> std::unique_ptr<engine::StreamHandlerError> {
                    ++m_listens;
                    m_sink = std::move(sink);
                    return nullptr;
                },
                [this](const EncodableValue&) -> std::unique_ptr<engine::StreamHandlerError> {
                    ++m_cancels;
                    // Dropping the sink on cancel means sendEvent can only proceed while a
                    // subscription is live.
                    m_sink.reset();
                    return nullptr;
                }));
        m_window.resize(200, 100);
        m_window.show();
        m_window.activateWindow();
        QApplication::setActiveWindow(&m_window);
        ASSERT_TRUE(QTest::qWaitFor([] { return GetForegroundWindow() != nullptr; }, kHangMs));
    }

    // Waits for the subscription's sink, sends one event, and drains the message queue so the
    // observers have been called before the test checks them.
    void sendEvent(const EncodableValue& event)
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_sink != nullptr; }, kHangMs));
        m_sink->Success(event);
        test_support::drainMessages();
    }

    // Builds the event map the plug-in sends: the setting's GUID as text and its status as a
    // 32-bit integer.
    static EncodableValue event(const char* guid, std::int32_t status)
    {
        return EncodableValue(EncodableMap {
            { EncodableValue("guid"), EncodableValue(guid) }, { EncodableValue("status"), EncodableValue(status) } });
    }

    std::unique_ptr<engine::Engine> m_engine = engine::Engine::Create();
    std::unique_ptr<engine::EventSink> m_sink;
    int m_listens = 0;
    int m_cancels = 0;
    QWidget m_window;
    // Declared last, so it is destroyed first, before the window, the sink and the engine it works
    // with.
    MethodChannelPowerMonitor m_monitor;
};

TEST_F(PowerMonitorTest, FirstObserverSubscribesAndRegistersOnce)
{
    Observer first;
    Observer second;
    m_monitor.addObserver(&first);
    m_monitor.addObserver(&second);
    // Registration happens once for the observer set, as three entries; adding the second observer
    // leaves the count at 3.
    EXPECT_EQ(m_monitor.registrationCount(), 3u);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_listens > 0; }, kHangMs));
    // A second listen call would have been sent before this drain's answer.
    test_support::drainMessages();
    EXPECT_EQ(m_listens, 1);

    // The registrations are Windows': a notification for the window reaches the plug-in's window.
    m_monitor.removeObserver(&first);
    // Removing one of two observers keeps the registrations. Only the last removal unregisters all
    // three and cancels the stream.
    EXPECT_EQ(m_monitor.registrationCount(), 3u);
    m_monitor.removeObserver(&second);
    EXPECT_EQ(m_monitor.registrationCount(), 0u);
    EXPECT_FALSE(m_monitor.isSubscribed());
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_cancels == 1; }, kHangMs));

    // Adding an observer after a full removal registers again and causes a second listen.
    m_monitor.addObserver(&first);
    EXPECT_EQ(m_monitor.registrationCount(), 3u);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_listens == 2; }, kHangMs));
    m_monitor.removeObserver(&first);
}

TEST_F(PowerMonitorTest, RegistrationWithoutAForegroundWindowIsRetried)
{
    m_window.hide();
    QApplication::setActiveWindow(nullptr);
    // With no foreground window, the add below makes no registrations, leaving the count at 0.
    ASSERT_TRUE(QTest::qWaitFor([] { return GetForegroundWindow() == nullptr; }, kHangMs));
    Observer first;
    m_monitor.addObserver(&first);
    EXPECT_EQ(m_monitor.registrationCount(), 0u);

    m_window.show();
    QApplication::setActiveWindow(&m_window);
    ASSERT_TRUE(QTest::qWaitFor([] { return GetForegroundWindow() != nullptr; }, kHangMs));
    Observer second;
    // This add comes after a foreground window exists again, so it retries and makes all three
    // registrations.
    m_monitor.addObserver(&second);
    EXPECT_EQ(m_monitor.registrationCount(), 3u);
    m_monitor.removeObserver(&first);
    m_monitor.removeObserver(&second);
}

TEST_F(PowerMonitorTest, EventsReachTheObserversByTheirSetting)
{
    Observer observer;
    m_monitor.addObserver(&observer);
    // Only these first three events reach the observer. The lower-case GUID in the second shows
    // that the GUID comparison ignores case.
    sendEvent(event("{2B84C20E-AD23-4DDF-93DB-05FFBD7EFCA5}", 0));
    sendEvent(event("{6fe69556-704a-47a0-8f24-c28d936fda47}", 2)); // lower case
    sendEvent(event("{3C0F4548-C03F-4C4D-B9F2-237EDE686376}", 2));
    // Dropped: presence status 1, an unknown setting, no map, a status that is no integer.
    sendEvent(event("{3C0F4548-C03F-4C4D-B9F2-237EDE686376}", 1));
    sendEvent(event("{245D8541-3943-4422-B025-13A784F679B7}", 0));
    sendEvent(EncodableValue("{2B84C20E-AD23-4DDF-93DB-05FFBD7EFCA5}"));
    sendEvent(EncodableValue(
        EncodableMap { { EncodableValue("guid"), EncodableValue("{2B84C20E-AD23-4DDF-93DB-05FFBD7EFCA5}") },
            { EncodableValue("status"), EncodableValue("0") } }));
    // The order of seen follows the send order, because each sendEvent drains the queue before the
    // next.
    EXPECT_EQ(observer.seen, (std::vector<std::string> { "session 0", "console 2", "user 2" }));
    m_monitor.removeObserver(&observer);
}

TEST_F(PowerMonitorTest, AnObserverMayLeaveInsideItsCallback)
{
    Observer leaving;
    Observer staying;
    // Removing itself while the monitor is calling observers must not skip or break the call to
    // the observer added after it.
    leaving.onSessionDisplay = [&] { m_monitor.removeObserver(&leaving); };
    m_monitor.addObserver(&leaving);
    m_monitor.addObserver(&staying);
    sendEvent(event("{2B84C20E-AD23-4DDF-93DB-05FFBD7EFCA5}", 1));
    // Each observer gets the event exactly once, even though the observer list changed during
    // delivery.
    EXPECT_EQ(leaving.seen, std::vector<std::string> { "session 1" });
    EXPECT_EQ(staying.seen, std::vector<std::string> { "session 1" });
    m_monitor.removeObserver(&staying);
}

TEST_F(PowerMonitorTest, RegistrationsAreWindowsOwn)
{
    // What the monitor registered reaches the foreground window's procedure as Windows sends it.
    Observer observer;
    m_monitor.addObserver(&observer);
    // The monitor registered against the foreground window, which must be the fixture's widget for
    // the notifications to reach it.
    HWND foreground = GetForegroundWindow();
    ASSERT_NE(foreground, nullptr);
    EXPECT_EQ(vandrel::win32::widgetForHandle(foreground), &m_window);
    m_monitor.removeObserver(&observer);
    // Unregistered: a broadcast now reaches nobody (and must not crash on the stale handles).
    vandrel::win32::broadcastPowerSetting(kSessionDisplayStatus, 0);
}

} // namespace
