#pragma once

#include "platform/cloud/auth_persistence.h"
#include "platform/cloud/firebase_auth_exception.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace vandrel::platform::cloud {

class FirebaseApp;

struct IdTokenResult {
    QString token;
    QDateTime expirationTime;
};

struct FirebaseUser {
    QString uid;
    QString email;
};

// An OpenID credential of a configured provider ("oidc.<tenant>").
struct OAuthCredential {
    QString providerId;
    QString accessToken;
    QString idToken;
};

// The cloud platform's authentication protocol: password, custom-token and OpenID sign-in, ID
// tokens refreshed with the refresh token, sign-out, and the signed-in user kept in the persistence
// that the application provides.
class FirebaseAuth : public QObject {
    Q_OBJECT
public:
    using StateListener = std::function<void(bool signedIn)>;

    explicit FirebaseAuth(FirebaseApp& app);

    // Restores the user kept there; the auth-state listeners hear when that has settled.
    void setPersistence(std::shared_ptr<AuthPersistence> persistence);
    // True until the session stored in the persistence has been read back; its auth-state event
    // follows at once.
    bool isRestoring() const { return m_restoring; }

    std::optional<FirebaseUser> currentUser() const;

    // Each throws FirebaseAuthException.
    QCoro::Task<FirebaseUser> signInWithEmailAndPassword(QString email, QString password);
    QCoro::Task<FirebaseUser> signInWithCustomToken(QString token);
    QCoro::Task<FirebaseUser> signInWithCredential(OAuthCredential credential);
    // The current user's ID token, fetched anew when it expires within five minutes or when forced;
    // null without a user. Throws FirebaseAuthException.
    QCoro::Task<std::optional<IdTokenResult>> getIdTokenResult(bool forceRefresh = false);
    QCoro::Task<void> signOut();

    // Like the SDKs' auth-state stream: the listener first hears the current state (from the event
    // loop), then every change.
    int addAuthStateListener(StateListener listener);
    void removeAuthStateListener(int id);

signals:
    void authStateChanged(bool signedIn);
    void restored();

private:
    struct Session {
        FirebaseUser user;
        QString idToken;
        QDateTime expiry;
        QString refreshToken;
    };

    QCoro::Task<nlohmann::json> call(QString method, nlohmann::json body);
    QCoro::Task<FirebaseUser> completeSignIn(nlohmann::json answer);
    QCoro::Task<void> restore(std::shared_ptr<AuthPersistence> persistence);
    QCoro::Task<void> ensureRestored();
    QCoro::Task<void> persist();
    void changeState(bool signedIn);

    FirebaseApp& m_app;
    std::shared_ptr<AuthPersistence> m_persistence;
    std::optional<Session> m_session;
    bool m_restoring = false;
    // Changes with every sign-in and sign-out, so that an answer that arrives for an earlier user is
    // dropped.
    quint64 m_generation = 0;
    std::map<int, StateListener> m_listeners;
    int m_nextListener = 0;
};

} // namespace vandrel::platform::cloud
