#pragma once

#include "tests/support/wait_bound.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vandrel::identity_tests {

// A free TCP port on 127.0.0.1 at the time of asking.
quint16 freeLoopbackPort();

// A Node.js test peer from tests/peers, run on loopback for the life of the object and stopped by
// its own pid. Fails the test (via ADD_FAILURE) when the peer does not come up.
class NodePeer {
public:
    NodePeer() = default;
    ~NodePeer();
    NodePeer(const NodePeer&) = delete;
    NodePeer& operator=(const NodePeer&) = delete;

    // script: path below tests/peers; waits until the port accepts connections.
    bool start(
        const QString& script, const QStringList& arguments, quint16 port, int startTimeoutMs = test_support::kHangMs);
    // The same without failing the test: the reason is in failure().
    bool tryStart(
        const QString& script, const QStringList& arguments, quint16 port, int startTimeoutMs = test_support::kHangMs);
    const QString& failure() const { return m_failure; }
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    // Everything the peer has printed so far.
    const QByteArray& output();
    void stop();

    QString workDir() const { return m_dir.path(); }
    static QString peersDir();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_failure;
    QByteArray m_output;
};

} // namespace vandrel::identity_tests
