#pragma once

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QString>

#include <optional>
#include <stdexcept>

namespace vandrel::platform::cloud {

struct AuthingUser {
    QString id;
    QString email;
    // The user's ID token (a JWT).
    QString token;
};

// The service's answer: its own code (200 for success, 2333 for a wrong account or password, ...)
// and the user where one came back.
struct AuthingResult {
    int code = 0;
    QString message;
    std::optional<AuthingUser> user;
};

// No answer from the service, or one that is not the protocol's. transport() tells a network
// failure; the text names the kind and host only ("Failed host lookup: '...'").
class AuthingException : public std::runtime_error {
public:
    AuthingException(const QString& text, bool transport)
        : std::runtime_error(text.toStdString())
        , m_transport(transport)
    {
    }
    bool transport() const { return m_transport; }

private:
    bool m_transport;
};

// Authing's v2 authentication API as a desktop client uses it: the application's public
// configuration (with the key that passwords are encrypted with), account login, ID-token renewal of
// the current user, logout.
class AuthingClient {
public:
    // host: the user pool's address, for example https://<pool>.authing.cn.
    explicit AuthingClient(QString host);

    // Sets the ids and fetches the application's public configuration. Throws AuthingException.
    QCoro::Task<void> init(QString userPoolId, QString appId);
    QCoro::Task<AuthingResult> loginByAccount(QString account, QString password);
    // Makes the token the current user's, as after a login elsewhere.
    void setCurrentUserToken(QString token);
    // Renews the current user's ID token; the user comes back with the new token.
    QCoro::Task<AuthingResult> updateIdToken();
    QCoro::Task<AuthingResult> logout();

    const std::optional<AuthingUser>& currentUser() const { return m_currentUser; }

private:
    QCoro::Task<AuthingResult> request(QByteArray verb, QString path, QByteArray body);

    QString m_host;
    QString m_userPoolId;
    QString m_appId;
    QByteArray m_publicKey;
    std::optional<AuthingUser> m_currentUser;
    QNetworkAccessManager m_network;
};

} // namespace vandrel::platform::cloud
