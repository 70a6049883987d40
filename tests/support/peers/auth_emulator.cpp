#include "tests/support/peers/auth_emulator.h"
#include "tests/support/await_task.h"
#include "tests/support/wait_bound.h"

#include <QCoroNetworkReply>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTest>
#include <gtest/gtest.h>

using vandrel::test_support::awaitTask;

namespace vandrel::identity_tests {

namespace {

QByteArray base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The body of a finished reply; a reply that failed fails the test with what came back.
QByteArray answerOf(QNetworkReply* started)
{
    std::unique_ptr<QNetworkReply> reply(started);
    const std::string what = reply->operation() == QNetworkAccessManager::DeleteOperation
        ? "DELETE " + reply->url().path().toStdString()
        : "POST " + reply->url().path().toStdString();
    awaitTask(qCoro(reply.get()).waitForFinished(), what);
    const QByteArray answer = reply->readAll();
    EXPECT_EQ(reply->error(), QNetworkReply::NoError)
        << what << ": " << reply->errorString().toStdString() << ", HTTP "
        << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() << ", " << answer.size()
        << " bytes: " << answer.toStdString();
    return answer;
}

} // namespace

QString unsignedJwt(const QJsonObject& claims)
{
    const QByteArray header = base64Url(R"({"alg":"none","typ":"JWT"})");
    return QString::fromLatin1(header + '.' + base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact)) + '.');
}

bool AuthEmulator::start()
{
    // The ports are free when picked but may be taken before the emulator binds them (tests run in
    // parallel): a few attempts with fresh ports.
    QString failure;
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = freeLoopbackPort();
        const quint16 hubPort = freeLoopbackPort();
        const quint16 loggingPort = freeLoopbackPort();
        QFile config(m_peer.workDir() + QStringLiteral("/firebase.json"));
        config.open(QIODevice::WriteOnly | QIODevice::Truncate);
        config.write(QStringLiteral(R"({"emulators": {"auth": {"host": "127.0.0.1", "port": %1},
            "hub": {"host": "127.0.0.1", "port": %2}, "logging": {"host": "127.0.0.1", "port": %3},
            "ui": {"enabled": false}}})")
                         .arg(m_port)
                         .arg(hubPort)
                         .arg(loggingPort)
                         .toUtf8());
        config.close();
        if (m_peer.tryStart(QStringLiteral("node_modules/firebase-tools/lib/bin/firebase.js"),
                { QStringLiteral("emulators:start"), QStringLiteral("--only"), QStringLiteral("auth"),
                    QStringLiteral("--project"), QString::fromLatin1(kProjectId), QStringLiteral("--config"),
                    config.fileName() },
                m_port)) {
            // The port accepting a connection is not enough: firebase-tools listens on each
            // configured port for a moment to see that it is free, long before the emulator does.
            // On a busy machine that check can take the probe, and the first requests then find
            // nobody (or the check's listener, which never answers). The emulator is up once the
            // tool says so.
            const bool ready = QTest::qWaitFor(
                [this] { return !m_peer.isRunning() || m_peer.output().contains("All emulators ready"); },
                test_support::kHangMs);
            if (ready && m_peer.isRunning()) {
                return true;
            }
            if (m_peer.isRunning()) {
                ADD_FAILURE() << "the emulator did not come up on port " << m_port << ":\n"
                              << m_peer.output().toStdString();
                m_peer.stop();
                return false;
            }
            // It ended before it was ready, as when a port was taken after all: fresh ports.
            failure = QStringLiteral("the emulator ended before it was ready:\n") + QString::fromUtf8(m_peer.output());
        } else {
            failure = m_peer.failure();
        }
    }
    ADD_FAILURE() << failure.toStdString();
    return false;
}

QJsonObject AuthEmulator::post(const QString& path, const QByteArray& body)
{
    QNetworkRequest request(QUrl(QStringLiteral("http://%1%2").arg(host(), path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    return QJsonDocument::fromJson(answerOf(m_network.post(request, body))).object();
}

QString AuthEmulator::createUser(const QString& email, const QString& password)
{
    const QJsonObject body { { "email", email }, { "password", password }, { "returnSecureToken", true } };
    const auto answer = post(QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:signUp?key=test-key"),
        QJsonDocument(body).toJson());
    EXPECT_TRUE(answer.contains("localId")) << QJsonDocument(answer).toJson().toStdString();
    return answer.value("localId").toString();
}

void AuthEmulator::deleteAllUsers()
{
    QNetworkRequest request(QUrl(
        QStringLiteral("http://%1/emulator/v1/projects/%2/accounts").arg(host(), QString::fromLatin1(kProjectId))));
    answerOf(m_network.deleteResource(request));
}

QString AuthEmulator::customToken(const QString& uid)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    return unsignedJwt(
        { { "aud", "https://identitytoolkit.googleapis.com/google.identity.identitytoolkit.v1.IdentityToolkit" },
            { "iat", now }, { "exp", now + 3600 },
            { "iss", "service-account@demo-vandrel-tests.iam.gserviceaccount.com" },
            { "sub", "service-account@demo-vandrel-tests.iam.gserviceaccount.com" }, { "uid", uid } });
}

QString AuthEmulator::openIdToken(const QString& subject, const QString& email)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    return unsignedJwt({ { "iss", "https://idp.test" }, { "aud", "vandrel-client" }, { "sub", subject },
        { "email", email }, { "iat", now }, { "exp", now + 3600 } });
}

} // namespace vandrel::identity_tests
