// Power-setting notifications. The desktop's screen saver stands for the display state (console and
// session), logind's idle hint for the user's presence; a test hook delivers any setting.

#include "platform/win32/qt_bridge.h"
#include "platform/win32/stand_in/dbus_signal_receiver.h"
#include "platform/win32/stand_in/window_table.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QVariantMap>

#include <algorithm>
#include <cstring>
#include <vector>

namespace vandrel::win32 {

namespace {

// These are the three settings answered here; broadcastPowerSetting matches registrations against
// them by exact GUID comparison.
constexpr GUID kConsoleDisplayState { 0x6fe69556, 0x704a, 0x47a0, { 0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47 } };
constexpr GUID kSessionDisplayStatus { 0x2b84c20e, 0xad23, 0x4ddf, { 0x93, 0xdb, 0x05, 0xff, 0xbd, 0x7e, 0xfc, 0xa5 } };
constexpr GUID kSessionUserPresence { 0x3c0f4548, 0xc03f, 0x4c4d, { 0xb9, 0xf2, 0x23, 0x7e, 0xde, 0x68, 0x63, 0x76 } };
// These values are sent as the setting's DWORD data: display off 0 and on 1, user present 0 and
// inactive 2.
constexpr DWORD kDisplayOff = 0;
constexpr DWORD kDisplayOn = 1;
constexpr DWORD kUserPresent = 0;
constexpr DWORD kUserInactive = 2;

// One window's interest in one setting. A window may register the same setting more than once, and
// broadcastPowerSetting still delivers to it only once.
struct Registration {
    HWND window;
    GUID setting;
};

// Registrations by handle; a handle is the address of its entry's id, unique while registered.
struct Registrations {
    // The unique_ptr gives each entry a heap address that stays fixed when the vector grows or
    // shifts, so that address can serve as the handle.
    std::vector<std::pair<std::unique_ptr<int>, Registration>> entries;
};

Registrations& registrations()
{
    // Never destroyed: objects that unregister at exit may outlive any static.
    static auto* table = new Registrations;
    return *table;
}

void onScreenSaver(const QDBusMessage& message)
{
    const auto arguments = message.arguments();
    if (arguments.isEmpty()) {
        return;
    }
    // ActiveChanged carries a bool. An active screen saver (true) sends kDisplayOff to both
    // display settings, and an inactive one sends kDisplayOn.
    const DWORD state = arguments.constFirst().toBool() ? kDisplayOff : kDisplayOn;
    broadcastPowerSetting(kConsoleDisplayState, state);
    broadcastPowerSetting(kSessionDisplayStatus, state);
}

void onSessionProperties(const QDBusMessage& message)
{
    const auto arguments = message.arguments();
    // PropertiesChanged carries the interface name and then the changed properties. Signals for
    // other interfaces, or without IdleHint among the changed properties, send nothing.
    if (arguments.size() < 2 || arguments[0].toString() != QLatin1String("org.freedesktop.login1.Session")) {
        return;
    }
    const auto changed = qdbus_cast<QVariantMap>(arguments[1]);
    const auto idle = changed.find(QStringLiteral("IdleHint"));
    if (idle != changed.end()) {
        // An IdleHint of true sends kUserInactive (2), and false sends kUserPresent (0).
        broadcastPowerSetting(kSessionUserPresence, idle->toBool() ? kUserInactive : kUserPresent);
    }
}

// Subscribes once, when the first notification is registered.
void listenToDesktop()
{
    static bool listening = false;
    // Without an application object the flag stays unset, so a later registration tries again.
    if (listening || QCoreApplication::instance() == nullptr) {
        return;
    }
    listening = true;
    // The application object owns both receivers. The screen-saver one is connected under both
    // interface names with an empty service and path, so a signal on either interface reaches it.
    auto* screenSaver = new DBusSignalReceiver(&onScreenSaver, QCoreApplication::instance());
    auto session = QDBusConnection::sessionBus();
    for (const auto& interface :
        { QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver") }) {
        session.connect(
            QString(), QString(), interface, QStringLiteral("ActiveChanged"), screenSaver, SLOT(handle(QDBusMessage)));
    }
    auto* idle = new DBusSignalReceiver(&onSessionProperties, QCoreApplication::instance());
    QDBusConnection::systemBus().connect(QStringLiteral("org.freedesktop.login1"), QString(),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), idle,
        SLOT(handle(QDBusMessage)));
}

} // namespace

void broadcastPowerSetting(const GUID& setting, DWORD value)
{
    // Windows are collected first, each once, so a window holding two registrations for one
    // setting gets a single message.
    std::vector<HWND> recipients;
    for (const auto& [id, registration] : registrations().entries) {
        if (registration.setting == setting
            && std::find(recipients.begin(), recipients.end(), registration.window) == recipients.end()) {
            recipients.push_back(registration.window);
        }
    }
    // The notification as Windows lays it out: the setting, the data's length, the data.
    std::vector<unsigned char> buffer(offsetof(POWERBROADCAST_SETTING, Data) + sizeof(DWORD));
    auto* notification = reinterpret_cast<POWERBROADCAST_SETTING*>(buffer.data());
    notification->PowerSetting = setting;
    notification->DataLength = sizeof(DWORD);
    std::memcpy(notification->Data, &value, sizeof(DWORD));
    for (HWND window : recipients) {
        // Liveness is checked at delivery time. notification points into this function's local
        // buffer, so it is valid only during the deliver call.
        if (WindowTable::instance().isLive(window)) {
            deliver(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(notification));
        }
    }
}

} // namespace vandrel::win32

using namespace vandrel::win32;

extern "C" {

HPOWERNOTIFY RegisterPowerSettingNotification(HANDLE recipient, LPCGUID setting, DWORD flags)
{
    auto* window = static_cast<HWND>(recipient);
    // Only window-handle recipients with a live window are accepted. The desktop subscription is
    // made on the first accepted registration.
    if (flags != DEVICE_NOTIFY_WINDOW_HANDLE || setting == nullptr || !WindowTable::instance().isLive(window)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    listenToDesktop();
    auto& entries = registrations().entries;
    // The returned handle is the address of the entry's int, not an index, so it stays valid after
    // other entries are erased.
    entries.emplace_back(std::make_unique<int>(0), Registration { window, *setting });
    return entries.back().first.get();
}

BOOL UnregisterPowerSettingNotification(HPOWERNOTIFY handle)
{
    auto& entries = registrations().entries;
    const auto found = std::find_if(
        entries.begin(), entries.end(), [handle](const auto& entry) { return entry.first.get() == handle; });
    // A null or unknown handle, including one already unregistered, fails with
    // ERROR_INVALID_HANDLE.
    if (handle == nullptr || found == entries.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    entries.erase(found);
    return TRUE;
}

} // extern "C"
