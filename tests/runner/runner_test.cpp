// The runner's window, procedure and plug-in registrations in this process, with a stand-in
// application library.

#include "app/plugins/power_monitor/power_monitor.h"
#include "host_window.h"
#include "platform/engine/engine.h"
#include "platform/win32/qt_bridge.h"
#include "plugin_registrant.h"
#include "tests/support/invoke_helper.h"
#include "tests/support/wait_bound.h"
#include "utils.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace vandrel;
using test_support::kHangMs;

namespace {

constexpr GUID kSessionDisplayStatus
    = { 0x2b84c20e, 0xad23, 0x4ddf, { 0x93, 0xdb, 0x05, 0xff, 0xbd, 0x7e, 0xfc, 0xa5 } };

// Records the registrar names in the order they are asked for; the registrars are a real engine's.
class RecordingEngine : public engine::Engine {
public:
    std::vector<std::string> names;
    std::unique_ptr<engine::Engine> real = engine::Engine::Create();

    engine::BinaryMessenger* Messenger() override { return real->Messenger(); }
    engine::PluginRegistrar* GetRegistrarForPlugin(const std::string& name) override
    {
        names.push_back(name);
        return real->GetRegistrarForPlugin(name);
    }
    void ReloadSystemFonts() override { }
    void SetNextFrameCallback(std::function<void()>) override { }
    std::optional<LRESULT> ProcessTopLevelMessage(HWND w, UINT m, WPARAM wp, LPARAM lp) override
    {
        return real->ProcessTopLevelMessage(w, m, wp, lp);
    }
};

TEST(RegisterAllPlugins, TwentyOneInTheirOrder)
{
    RecordingEngine engine;
    RegisterAllPlugins(&engine);
    ASSERT_EQ(engine.names.size(), 21u);
    EXPECT_EQ(engine.names, PluginRegistrarNames());
    EXPECT_EQ(engine.names[13], "PowerMonitorPluginCApi");
    EXPECT_EQ(engine.names[16], "SsoBridgePluginCApi");
    // The registrations took effect on the engine.
    EXPECT_EQ(test_support::invoke("sso_bridge", "getPlatformVersion"), engine::EncodableValue("Windows 10+"));
}

TEST(WideToUtf8, ConvertsWithoutTerminatorAndRefusesInvalidText)
{
    struct Case {
        std::wstring wide;
        std::string utf8;
    };
    const Case cases[] = {
        { L"", "" },
        { L"plain", "plain" },
        { L"Grüße 日本", "Grüße 日本" },
        { std::wstring(L"bad") + static_cast<wchar_t>(0xDC00), "" },
    };
    for (const auto& c : cases) {
        const auto utf8 = WideToUtf8(c.wide.c_str());
        EXPECT_EQ(utf8, c.utf8);
        EXPECT_EQ(utf8.find('\0'), std::string::npos);
    }
    EXPECT_EQ(WideToUtf8(nullptr), "");
}

TEST(CollectArguments, TheCommandLineWithoutTheProgram)
{
    const auto arguments = QCoreApplication::arguments();
    const auto collected = CollectArguments();
    ASSERT_EQ(collected.size(), static_cast<std::size_t>(arguments.size() - 1));
    for (std::size_t i = 0; i < collected.size(); ++i) {
        EXPECT_EQ(collected[i], arguments[static_cast<qsizetype>(i) + 1].toStdString());
    }
}

struct Observer : app_plugins::PowerSettingObserver {
    std::vector<std::string> seen;
    void didChangeConsoleDisplayState(app_plugins::ConsoleDisplayState state) override
    {
        seen.push_back("console " + std::to_string(static_cast<int>(state)));
    }
    void didChangeSessionDisplayState(app_plugins::SessionDisplayState state) override
    {
        seen.push_back("session " + std::to_string(static_cast<int>(state)));
    }
    bool saw(const std::string& entry) const { return std::find(seen.begin(), seen.end(), entry) != seen.end(); }
};

// A private session bus for this test only.
class SessionBus {
public:
    SessionBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"), { "--session", "--nofork", "--print-address" });
        if (m_daemon.waitForStarted(kHangMs) && m_daemon.waitForReadyRead(kHangMs)) {
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        }
    }
    ~SessionBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished(kHangMs);
    }
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

TEST(PowerChain, NotificationsReachAnObserverThroughTheRunnersWindow)
{
    SessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    // Before anything in this process opens the session bus (this test comes first to do so).
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());

    engine::EngineProject project(qEnvironmentVariable("VANDREL_PROBE_DATA").toStdWString());
    HostWindow window(project);
    ASSERT_TRUE(window.CreateNativeWindow(L"Vandrel Capture", Win32Window::Point(10, 10), Win32Window::Size(640, 360)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsWindowVisible(window.GetHandle()) != FALSE; }, kHangMs));
    auto* widget = win32::widgetForHandle(window.GetHandle());
    widget->activateWindow();
    QApplication::setActiveWindow(widget);
    ASSERT_TRUE(QTest::qWaitFor([&] { return GetForegroundWindow() == window.GetHandle(); }, kHangMs));

    Observer observer;
    app_plugins::PowerMonitor::addObserver(&observer);
    test_support::drainMessages(); // the plug-in has received "listen"

    // The test hook: Windows tells the registered window that the session's display went off.
    win32::broadcastPowerSetting(kSessionDisplayStatus, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return observer.saw("session 0"); }, kHangMs));

    // The desktop's screen saver ends: the display is on again, for the console and the session.
    auto emitter = QDBusConnection::connectToBus(bus.address(), QStringLiteral("screen-saver"));
    ASSERT_TRUE(emitter.isConnected());
    auto signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/ScreenSaver"),
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"));
    signal << false;
    // Sent again until seen: the bus applies this process's match rules on its own time, and a
    // signal sent before that reaches no one.
    QTimer resend;
    QObject::connect(&resend, &QTimer::timeout, [&] { emitter.send(signal); });
    emitter.send(signal);
    resend.start(200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return observer.saw("session 1") && observer.saw("console 1"); }, kHangMs));
    resend.stop();

    app_plugins::PowerMonitor::removeObserver(&observer);
    QDBusConnection::disconnectFromBus(QStringLiteral("screen-saver"));
}

TEST(HostWindow, WithoutTheApplicationLibraryThereIsNoWindowToShow)
{
    QTemporaryDir empty;
    // The theme is read from a file that is not there: this test leaves the session bus alone.
    qputenv("VANDREL_REGISTRY_FILE", QDir(empty.path()).filePath("none.reg").toUtf8());
    engine::EngineProject project(empty.path().toStdWString());
    HostWindow window(project);
    EXPECT_FALSE(
        window.CreateNativeWindow(L"Vandrel Capture", Win32Window::Point(10, 10), Win32Window::Size(640, 360)));
    // The window still exists until the object goes; a font change reaches only the default handling.
    ASSERT_TRUE(IsWindow(window.GetHandle()));
    EXPECT_EQ(SendMessageW(window.GetHandle(), WM_FONTCHANGE, 0, 0), 0);
    EXPECT_FALSE(IsWindowVisible(window.GetHandle()));
    qunsetenv("VANDREL_REGISTRY_FILE");
}

} // namespace
