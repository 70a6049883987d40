#include "tests/support/peers/auth_emulator.h"
#include "tests/support/await_task.h"

#include <QCoroNetworkReply>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkReply>
#include <gtest/gtest.h>

using vandrel::test_support::awaitTask;

namespace vandrel::identity_tests {

namespace {

QByteArray base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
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
            return true;
        }
    }
    ADD_FAILURE() << m_peer.failure().toStdString();
    return false;
}

QJsonObject AuthEmulator::post(const QString& path, const QByteArray& body)
{
    QNetworkRequest request(QUrl(QStringLiteral("http://%1%2").arg(host(), path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    std::unique_ptr<QNetworkReply> reply(m_network.post(request, body));
    awaitTask(qCoro(reply.get()).waitForFinished(), "the reply");
    return QJsonDocument::fromJson(reply->readAll()).object();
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
    std::unique_ptr<QNetworkReply> reply(m_network.deleteResource(request));
    awaitTask(qCoro(reply.get()).waitForFinished(), "the reply");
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
