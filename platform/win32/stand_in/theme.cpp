// The registry value of the theme and the DWM attributes of windows. The theme follows the desktop's
// colour-scheme preference (the settings portal), unless a registry file is given (tests).

#include "platform/win32/qt_bridge.h"
#include "platform/win32/stand_in/dbus_signal_receiver.h"
#include "platform/win32/stand_in/window_table.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMap>

#include <cstring>
#include <optional>

namespace vandrel::win32 {

namespace {

// These are the only key and value answered from the desktop when no registry file is given;
// comparisons with them ignore case.
const QString kPersonalizeKey
    = QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize");
const QString kLightThemeValue = QStringLiteral("AppsUseLightTheme");
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalSettings = QStringLiteral("org.freedesktop.portal.Settings");

// A value read from the file or the desktop: either REG_DWORD with number, or REG_SZ with text.
struct RegistryValue {
    DWORD type = REG_DWORD;
    DWORD number = 0;
    QString text;
};

QString registryFile()
{
    // A non-empty VANDREL_REGISTRY_FILE replaces the desktop as the source for every key, and
    // switches ThemeWatcher to watching that file.
    return qEnvironmentVariable("VANDREL_REGISTRY_FILE");
}

// Only the two predefined roots have names; any other key makes RegGetValueW fail with
// ERROR_INVALID_PARAMETER.
QString rootName(HKEY key)
{
    if (key == HKEY_CURRENT_USER) {
        return QStringLiteral("HKEY_CURRENT_USER");
    }
    if (key == HKEY_LOCAL_MACHINE) {
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    }
    return {};
}

// Reads one value from a file in the .reg text format.
std::optional<RegistryValue> readFromFile(const QString& path, const QString& key, const QString& name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return std::nullopt;
    }
    QString section;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // A [section] line sets the current key, and the value lines after it belong to that key
        // until the next section line.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        // Keys and value names match without regard to case. The first line with a matching name
        // decides the result, even when its data cannot be parsed.
        if (section.compare(key, Qt::CaseInsensitive) != 0 || !line.startsWith(QLatin1Char('"'))) {
            continue;
        }
        // The name ends at the first quote followed by '=': "AppsUseLightTheme"=dword:00000001
        // gives the name AppsUseLightTheme and the data dword:00000001.
        const auto close = line.indexOf(QLatin1String("\"="), 1);
        if (close < 0 || line.mid(1, close - 1).compare(name, Qt::CaseInsensitive) != 0) {
            continue;
        }
        const QString data = line.mid(close + 2);
        RegistryValue value;
        if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
            bool ok = false;
            // dword data is hexadecimal, so dword:0000000a reads as 10; digits that cannot be
            // parsed give no value.
            value.number = data.mid(6).toUInt(&ok, 16);
            if (!ok) {
                return std::nullopt;
            }
            return value;
        }
        // A quoted string keeps its inner text exactly as written; escape sequences are not
        // undone.
        if (data.size() >= 2 && data.startsWith(QLatin1Char('"')) && data.endsWith(QLatin1Char('"'))) {
            value.type = REG_SZ;
            value.text = data.mid(1, data.size() - 2);
            return value;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// The desktop's colour scheme: 0 no preference, 1 prefers dark, 2 prefers light.
std::optional<uint> desktopColorScheme()
{
    // Asks the settings portal and blocks for up to 1000 ms; no bus connection, an error reply or
    // a timeout gives no value.
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return std::nullopt;
    }
    auto call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    const auto reply = bus.call(call, QDBus::Block, 1000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    QVariant value = reply.arguments().constFirst();
    // The portal wraps the value in a variant, sometimes twice.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    bool ok = false;
    // A value that does not convert to an unsigned number gives no value.
    const uint scheme = value.toUInt(&ok);
    return ok ? std::optional<uint>(scheme) : std::nullopt;
}

std::optional<RegistryValue> readValue(const QString& key, const QString& name)
{
    const QString file = registryFile();
    // When a registry file is given, it alone answers every key, and the desktop is never asked.
    if (!file.isEmpty()) {
        return readFromFile(file, key, name);
    }
    // Without a file, only the light-theme value has an answer; every other key reads as not
    // found.
    if (key.compare(kPersonalizeKey, Qt::CaseInsensitive) != 0
        || name.compare(kLightThemeValue, Qt::CaseInsensitive) != 0) {
        return std::nullopt;
    }
    const auto scheme = desktopColorScheme();
    if (!scheme) {
        return std::nullopt;
    }
    // Scheme 1 (prefers dark) gives 0, while no preference (0) and light (2) give 1.
    // AppsUseLightTheme therefore reads as light unless the desktop asks for dark.
    return RegistryValue { REG_DWORD, *scheme == 1 ? 0u : 1u, {} };
}

void broadcastColorizationChange()
{
    // Each live top-level window gets one message per change; child windows are not told.
    for (HWND window : WindowTable::instance().liveTopLevels()) {
        deliver(window, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    }
}

// Tells every top-level window when the theme may have changed.
class ThemeWatcher : public QObject {
public:
    // The source is chosen once, at construction: either file and directory watches, or the portal
    // signal. Changing the environment variable later has no effect on it.
    ThemeWatcher()
    {
        const QString file = registryFile();
        if (!file.isEmpty()) {
            m_content = contentOf(file);
            // The directory is watched as well, so a file created, replaced or removed after start
            // is still noticed. The file itself can be watched only once it exists.
            m_watcher.addPath(QFileInfo(file).absolutePath());
            if (QFileInfo::exists(file)) {
                m_watcher.addPath(file);
            }
            const auto changed = [this, file] {
                // A file watch can be lost when the file is replaced or removed, so it is added
                // again whenever the file exists and is not being watched.
                if (QFileInfo::exists(file) && !m_watcher.files().contains(file)) {
                    m_watcher.addPath(file);
                }
                const auto content = contentOf(file);
                // Content is compared byte for byte, so an event that leaves the file's bytes
                // unchanged, such as a change to another file in the same directory, broadcasts
                // nothing.
                if (content != m_content) {
                    m_content = content;
                    broadcastColorizationChange();
                }
            };
            connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, changed);
            connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, changed);
            return;
        }
        // Only the color-scheme key in the appearance namespace triggers a broadcast, whatever its
        // new value; windows then read the value again through RegGetValueW.
        auto* receiver = new DBusSignalReceiver(
            [](const QDBusMessage& message) {
                const auto arguments = message.arguments();
                if (arguments.size() >= 2 && arguments[0].toString() == QLatin1String("org.freedesktop.appearance")
                    && arguments[1].toString() == QLatin1String("color-scheme")) {
                    broadcastColorizationChange();
                }
            },
            this);
        QDBusConnection::sessionBus().connect(kPortalService, kPortalPath, kPortalSettings,
            QStringLiteral("SettingChanged"), receiver, SLOT(handle(QDBusMessage)));
    }

private:
    // A missing or unreadable file reads as empty, so removing a file that had content counts as a
    // change.
    static QByteArray contentOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A member of the watcher, so all its watches end when the watcher is destroyed along with the
    // application.
    QFileSystemWatcher m_watcher;
    QByteArray m_content;
};

} // namespace

void watchThemeChanges()
{
    // Created on the first call after the application exists and owned by it. Calls made before
    // the application exists do nothing, and later calls return at once.
    static ThemeWatcher* watcher = nullptr;
    if (watcher == nullptr && QCoreApplication::instance() != nullptr) {
        watcher = new ThemeWatcher;
        watcher->setParent(QCoreApplication::instance());
    }
}

} // namespace vandrel::win32

using namespace vandrel::win32;

extern "C" {

LSTATUS RegGetValueW(HKEY key, LPCWSTR subKey, LPCWSTR value, DWORD flags, LPDWORD type, PVOID data, LPDWORD dataSize)
{
    const QString root = rootName(key);
    // A data buffer needs a size to check against; a null data pointer with a size asks only for
    // the needed size.
    if (root.isEmpty() || (data != nullptr && dataSize == nullptr)) {
        return ERROR_INVALID_PARAMETER;
    }
    // The full key path is root, backslash, subkey; a null or empty subkey names the root itself.
    const QString path = subKey != nullptr && *subKey != L'\0' ? root + QLatin1Char('\\') + toQString(subKey) : root;
    const auto found = readValue(path, toQString(value));
    if (!found) {
        return ERROR_FILE_NOT_FOUND;
    }
    if (found->type == REG_DWORD) {
        // The caller's flags must allow the stored type; otherwise the call returns
        // ERROR_UNSUPPORTED_TYPE even though the value exists.
        if ((flags & RRF_RT_REG_DWORD) == 0) {
            return ERROR_UNSUPPORTED_TYPE;
        }
        if (type != nullptr) {
            *type = REG_DWORD;
        }
        if (dataSize != nullptr) {
            // dataSize is read as the buffer size and then overwritten with the needed size, even
            // when the buffer is too small, so the caller can retry with that size.
            const DWORD available = *dataSize;
            *dataSize = sizeof(DWORD);
            if (data != nullptr) {
                if (available < sizeof(DWORD)) {
                    return ERROR_MORE_DATA;
                }
                std::memcpy(data, &found->number, sizeof(DWORD));
            }
        }
        return ERROR_SUCCESS;
    }
    if ((flags & RRF_RT_REG_SZ) == 0) {
        return ERROR_UNSUPPORTED_TYPE;
    }
    const std::wstring text = toWide(found->text);
    // The size is in bytes and counts the terminator: "abc" needs 16 bytes with a four-byte
    // wchar_t.
    const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    if (type != nullptr) {
        *type = REG_SZ;
    }
    if (dataSize != nullptr) {
        const DWORD available = *dataSize;
        *dataSize = bytes;
        if (data != nullptr) {
            if (available < bytes) {
                return ERROR_MORE_DATA;
            }
            std::memcpy(data, text.c_str(), bytes);
        }
    }
    return ERROR_SUCCESS;
}

HRESULT DwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size)
{
    if (!WindowTable::instance().isLive(window)) {
        return E_HANDLE;
    }
    if (value == nullptr || size == 0) {
        return E_INVALIDARG;
    }
    const auto* bytes = static_cast<const unsigned char*>(value);
    // The raw bytes are stored per attribute and replace any earlier value. Only values the size
    // of a BOOL are traced.
    window->dwmAttributes[attribute] = std::vector<unsigned char>(bytes, bytes + size);
    if (size == sizeof(BOOL)) {
        BOOL flag = FALSE;
        std::memcpy(&flag, value, sizeof(flag));
        trace(QStringLiteral("DwmSetWindowAttribute attribute=%1 value=%2").arg(attribute).arg(flag));
    }
    return S_OK;
}

HRESULT DwmGetWindowAttribute(HWND window, DWORD attribute, PVOID value, DWORD size)
{
    if (!WindowTable::instance().isLive(window)) {
        return E_HANDLE;
    }
    const auto found = window->dwmAttributes.find(attribute);
    // A read must ask for exactly the stored size; an attribute that was never set, or a different
    // size, gives E_INVALIDARG.
    if (value == nullptr || found == window->dwmAttributes.end() || found->second.size() != size) {
        return E_INVALIDARG;
    }
    std::memcpy(value, found->second.data(), size);
    return S_OK;
}

} // extern "C"
