// The two native plug-ins on an engine, driven as the runner and the application drive them.

#include "platform/engine/app/app_event_channel.h"
#include "platform/engine/engine.h"
#include "power_monitor_plugin/power_monitor_plugin_c_api.h"
#include "sso_bridge_plugin/sso_bridge_plugin_c_api.h"
#include "tests/support/invoke_helper.h"

#include <QTest>
#include <gtest/gtest.h>

#include <cstring>

using namespace vandrel::engine;
using vandrel::test_support::invoke;
using vandrel::test_support::kHangMs;

namespace {

constexpr GUID kSessionDisplayStatus
    = { 0x2b84c20e, 0xad23, 0x4ddf, { 0x93, 0xdb, 0x05, 0xff, 0xbd, 0x7e, 0xfc, 0xa5 } };
// A different power setting, used to show that only the display status setting produces events.
constexpr GUID kPowerSchemePersonality
    = { 0x245d8541, 0x3943, 0x4422, { 0xb0, 0x25, 0x13, 0xa7, 0x84, 0xf6, 0x79, 0xb7 } };

// A power-setting notification as Windows lays it out.
std::vector<unsigned char> notification(const GUID& setting, DWORD value, DWORD length = sizeof(DWORD))
{
    // The buffer always holds a full DWORD of data, while DataLength records the claimed length. A
    // short length can therefore be claimed without the plug-in reading past the buffer.
    std::vector<unsigned char> buffer(offsetof(POWERBROADCAST_SETTING, Data) + sizeof(DWORD));
    auto* data = reinterpret_cast<POWERBROADCAST_SETTING*>(buffer.data());
    data->PowerSetting = setting;
    data->DataLength = length;
    std::memcpy(data->Data, &value, sizeof(value));
    return buffer;
}

// Each test gets a fresh engine with the power monitor plug-in registered on it. send feeds
// WM_POWERBROADCAST through the engine's top-level message hook, as the runner does.
class PowerMonitorPluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PowerMonitorPluginCApiRegisterWithRegistrar(m_engine->GetRegistrarForPlugin("PowerMonitorPluginCApi"));
    }

    std::optional<LRESULT> send(WPARAM wParam, const std::vector<unsigned char>& data)
    {
        // lParam points into the caller's vector, which outlives this synchronous call.
        return m_engine->ProcessTopLevelMessage(
            nullptr, WM_POWERBROADCAST, wParam, reinterpret_cast<LPARAM>(data.data()));
    }

    void listen()
    {
        m_subscription = AppEventChannel("power_monitor/power_setting_event").listen([this](const EncodableValue& e) {
            m_events.push_back(e);
        });
        // The plug-in holds the sink once the listen call has been delivered.
        vandrel::test_support::drainMessages();
    }

    // Members are destroyed in reverse order, so the subscription and events go before the engine
    // does.
    std::unique_ptr<Engine> m_engine = Engine::Create();
    EventSubscription m_subscription;
    std::vector<EncodableValue> m_events;
};

TEST_F(PowerMonitorPluginTest, SessionDisplayOffBecomesAnEvent)
{
    listen();
    // The event is not delivered inside the call, so the test waits for it.
    EXPECT_EQ(send(PBT_POWERSETTINGCHANGE, notification(kSessionDisplayStatus, 0)), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_events.empty(); }, kHangMs));
    const EncodableValue expected(EncodableMap {
        { EncodableValue("guid"), EncodableValue("{2B84C20E-AD23-4DDF-93DB-05FFBD7EFCA5}") },
        { EncodableValue("status"), EncodableValue(std::int32_t { 0 }) },
    });
    EXPECT_EQ(m_events.front(), expected);
}

TEST_F(PowerMonitorPluginTest, OtherMessagesProduceNothing)
{
    // The plug-in holds no sink yet, so this change is dropped rather than kept for later.
    send(PBT_POWERSETTINGCHANGE, notification(kSessionDisplayStatus, 0)); // before listening
    listen();
    // A suspend, a power status change, another setting's change and a two-byte payload must each
    // give no event.
    send(PBT_APMSUSPEND, notification(kSessionDisplayStatus, 0));
    send(PBT_APMPOWERSTATUSCHANGE, notification(kSessionDisplayStatus, 1));
    send(PBT_POWERSETTINGCHANGE, notification(kPowerSchemePersonality, 0));
    send(PBT_POWERSETTINGCHANGE, notification(kSessionDisplayStatus, 0, 2)); // too short for a status
    // An lParam of 0 carries no notification at all and must also be ignored.
    EXPECT_EQ(m_engine->ProcessTopLevelMessage(nullptr, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, 0), std::nullopt);
    // Events arrive in order: the one a display change gives comes behind anything the others gave.
    send(PBT_POWERSETTINGCHANGE, notification(kSessionDisplayStatus, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_events.empty(); }, kHangMs));
    const EncodableValue displayOn(EncodableMap {
        { EncodableValue("guid"), EncodableValue("{2B84C20E-AD23-4DDF-93DB-05FFBD7EFCA5}") },
        { EncodableValue("status"), EncodableValue(std::int32_t { 1 }) },
    });
    // A single event, the display-on one, shows that none of the earlier sends produced anything.
    EXPECT_EQ(m_events, std::vector<EncodableValue> { displayOn });
    m_events.clear();

    // After the application stops listening, nothing is sent either.
    m_subscription.cancel();
    // The cancel must reach the plug-in before the next send, or that send could still find a
    // sink.
    vandrel::test_support::drainMessages();
    send(PBT_POWERSETTINGCHANGE, notification(kSessionDisplayStatus, 1));
    // Anything the plug-in sent would have been delivered before this drain's answer.
    vandrel::test_support::drainMessages();
    EXPECT_TRUE(m_events.empty());
}

TEST_F(PowerMonitorPluginTest, MethodChannelImplementsNothing)
{
    // The power monitor answers no method calls, not even an empty name; each call raises
    // MissingPluginException.
    for (const char* method : { "listen", "getStatus", "" }) {
        EXPECT_THROW(invoke("power_monitor", method), MissingPluginException) << method;
    }
}

TEST(SsoBridgePlugin, PlatformVersionFollowsTheSystem)
{
    auto engine = Engine::Create();
    SsoBridgePluginCApiRegisterWithRegistrar(engine->GetRegistrarForPlugin("SsoBridgePluginCApi"));
    struct Case {
        const char* windows;
        const char* answer;
    };
    // Windows 11 reports 10.0 to a program that declares compatibility up to Windows 10.
    const Case cases[] = {
        { "10.0", "Windows 10+" },
        { "6.3", "Windows 8" },
        { "6.2", "Windows 8" },
        { "6.1", "Windows 7" },
        { "6.0", "Windows " },
    };
    // Each emulated version maps to a label. 6.3 and 6.2 both give Windows 8, and 6.0 is below
    // every threshold, so only the prefix is left.
    for (const auto& c : cases) {
        qputenv("VANDREL_WINDOWS_VERSION", c.windows);
        EXPECT_EQ(invoke("sso_bridge", "getPlatformVersion"), EncodableValue(c.answer)) << c.windows;
    }
    qunsetenv("VANDREL_WINDOWS_VERSION");
    // Method names match exactly, so a different case, a trailing space or a prefix of the name is
    // not implemented.
    for (const char* method : { "getplatformversion", "getPlatformVersion ", "getPlatform" }) {
        EXPECT_THROW(invoke("sso_bridge", method), MissingPluginException) << method;
    }
}

} // namespace
