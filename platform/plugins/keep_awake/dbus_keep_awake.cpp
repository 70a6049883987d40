/*
 * Asks the session bus's screen-saver service to inhibit while enabled, and keeps the cookie it
 * returns until an UnInhibit call releases it. Both calls are asynchronous. m_wanted holds the
 * latest request, so a cookie that arrives after enable(false) is released at once.
 */
#include "platform/plugins/keep_awake/dbus_keep_awake.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace vandrel::platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

} // namespace

void DBusKeepAwake::enable(bool enabled)
{
    // Recorded before the bus checks, so a pending Inhibit reply compares against the latest wish.
    m_wanted = enabled;
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr || !bus.interface()->isServiceRegistered(kService)) {
        return;
    }
    if (enabled && !m_cookie) {
        auto message = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Inhibit"));
        message << QStringLiteral("Vandrel Capture") << QStringLiteral("Recording and uploading videos");
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
            QDBusPendingReply<uint> reply = *call;
            call->deleteLater();
            if (reply.isValid()) {
                m_cookie = reply.value();
                // enable(false) came while Inhibit was still pending. That call found no cookie
                // and sent nothing, so the inhibition is released here.
                if (!m_wanted) {
                    enable(false);
                }
            }
        });
    } else if (!enabled && m_cookie) {
        auto message = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("UnInhibit"));
        message << *m_cookie;
        // Cleared before sending, so a later enable(true) starts a fresh Inhibit instead of
        // keeping a released cookie.
        m_cookie.reset();
        bus.asyncCall(message);
    }
}

} // namespace vandrel::platform
