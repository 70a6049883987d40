/*
 * Runs a Node.js script under node in a private temporary folder, then polls its loopback port
 * until it accepts a connection, the process exits, or the timeout passes. tryStart records why a
 * start failed in m_failure, and start also reports that as a test failure. Both output channels
 * are merged and kept across reads. stop, which also runs before each start and in the destructor,
 * asks the process to end before killing it.
 */
#include "tests/support/peers/node_peer.h"

#include "tests/support/wait_bound.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

namespace vandrel::identity_tests {

quint16 freeLoopbackPort()
{
    // The port is released when server goes out of scope, so another process can take it before
    // the caller binds it.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

QString NodePeer::peersDir()
{
    return QDir(qEnvironmentVariable("VANDREL_SOURCE_DIR")).filePath(QStringLiteral("tests/peers"));
}

bool NodePeer::start(const QString& script, const QStringList& arguments, quint16 port, int startTimeoutMs)
{
    if (!tryStart(script, arguments, port, startTimeoutMs)) {
        ADD_FAILURE() << m_failure.toStdString();
        return false;
    }
    return true;
}

bool NodePeer::tryStart(const QString& script, const QStringList& arguments, quint16 port, int startTimeoutMs)
{
    // A peer still running from an earlier start is ended first, so one object runs at most one
    // process.
    stop();
    const QString program = QDir(peersDir()).filePath(script);
    if (!QFile::exists(program)) {
        m_failure = QStringLiteral("test peer missing: %1 (run scripts/install-peers.sh)").arg(program);
        return false;
    }
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CI"), QStringLiteral("1"));
    environment.insert(QStringLiteral("NO_UPDATE_NOTIFIER"), QStringLiteral("1"));
    // The peer's own settings and caches stay in its temporary folder.
    environment.insert(QStringLiteral("HOME"), m_dir.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(m_dir.path());
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // Output of a previous run is dropped, so failure messages show only this run.
    m_output.clear();
    m_process.start(QStringLiteral("node"), QStringList { program } + arguments);
    if (!m_process.waitForStarted(test_support::kHangMs)) {
        m_failure = QStringLiteral("node did not start: ") + m_process.errorString();
        return false;
    }
    bool listening = false;
    (void)QTest::qWaitFor(
        [&] {
            // Returning true on exit ends the wait early; the checks below then tell an exit apart
            // from a listening port.
            if (m_process.state() != QProcess::Running) {
                return true;
            }
            // A loopback port that nobody listens on refuses at once.
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            listening = probe.waitForConnected(1000);
            return listening;
        },
        startTimeoutMs);
    if (listening) {
        return true;
    }
    // A process that has exited needs no stop; one still running without the port is stopped
    // below.
    if (m_process.state() != QProcess::Running) {
        m_failure = QStringLiteral("test peer exited early:\n") + QString::fromUtf8(output());
        return false;
    }
    m_failure = QStringLiteral("test peer did not open port %1:\n").arg(port) + QString::fromUtf8(output());
    stop();
    return false;
}

const QByteArray& NodePeer::output()
{
    // readAll drains the process buffer, so each call appends to what earlier calls read.
    m_output += m_process.readAll();
    return m_output;
}

void NodePeer::stop()
{
    if (m_process.state() == QProcess::NotRunning) {
        return;
    }
    m_process.terminate();
    // A peer that ignores the request to end for this long is killed.
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(test_support::kHangMs);
    }
}

NodePeer::~NodePeer()
{
    stop();
}

} // namespace vandrel::identity_tests
