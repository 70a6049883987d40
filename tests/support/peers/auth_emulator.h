#pragma once

#include "tests/support/peers/node_peer.h"

#include <QJsonObject>
#include <QNetworkAccessManager>

namespace vandrel::identity_tests {

// The cloud platform's authentication emulator (npm firebase-tools) with a demo project on a loopback
// port, plus the test-side calls that prepare its accounts.
class AuthEmulator {
public:
    static constexpr const char* kProjectId = "demo-vandrel-tests";

    bool start();
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

    // Test set-up over the emulator's own protocol.
    QString createUser(const QString& email, const QString& password);
    void deleteAllUsers();
    // Unsigned tokens, which the emulator accepts.
    static QString customToken(const QString& uid);
    static QString openIdToken(const QString& subject, const QString& email);

private:
    QJsonObject post(const QString& path, const QByteArray& body);

    NodePeer m_peer;
    quint16 m_port = 0;
    QNetworkAccessManager m_network;
};

// An unsigned JWT with the given claims.
QString unsignedJwt(const QJsonObject& claims);

} // namespace vandrel::identity_tests
