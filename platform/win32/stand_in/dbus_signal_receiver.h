#pragma once

#include <QDBusMessage>
#include <QObject>

#include <functional>

namespace vandrel::win32 {

// Receives a D-Bus signal as a whole message (QDBusConnection::connect needs a slot).
class DBusSignalReceiver : public QObject {
    Q_OBJECT
public:
    explicit DBusSignalReceiver(std::function<void(const QDBusMessage&)> handler, QObject* parent = nullptr)
        : QObject(parent)
        , m_handler(std::move(handler))
    {
    }

public slots:
    void handle(const QDBusMessage& message) { m_handler(message); }

private:
    std::function<void(const QDBusMessage&)> m_handler;
};

} // namespace vandrel::win32
