#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace vandrel::services {

enum class AuthHandlerSignInResult { success, fail, userOrPasswordWrong, networkFailed };

// How a refresh ended: a refresh that never reached the identity service says nothing about the
// session, while one the service refused ends it.
enum class AuthRefreshResult { refreshed, rejected, unreachable };

// The sign-in session over the region's identity service: who is signed in and the identity
// token that REST calls, uploads and error reports carry.
class AuthHandler {
public:
    using Listener = std::function<void(bool signedIn)>;
    using ListenerId = int;

    virtual ~AuthHandler() = default;

    // Restores the session once and starts the periodic refresh.
    virtual QCoro::Task<void> initialize() = 0;
    // True only when initialised and signed in.
    virtual bool isSignedIn() const = 0;
    virtual std::optional<QString> getId() const = 0;
    virtual std::optional<QString> getIdToken() const = 0;
    virtual std::optional<QDateTime> getIdTokenExpirationTime() const = 0;
    // The token's decoded claims as text when signed in, else empty; never the token itself.
    virtual QString getDebugInfo() const = 0;
    virtual QCoro::Task<bool> refreshAuth() = 0;
    // refreshAuth that tells a refused refresh from one that could not reach the service.
    virtual QCoro::Task<AuthRefreshResult> refreshSession()
    {
        co_return co_await refreshAuth() ? AuthRefreshResult::refreshed : AuthRefreshResult::rejected;
    }

    virtual QCoro::Task<AuthHandlerSignInResult> signInWithEmailAndPassword(QString email, QString password) = 0;
    // Global region only.
    virtual QCoro::Task<AuthHandlerSignInResult> signInWithCustomToken(QString token) = 0;
    // Global region only.
    virtual QCoro::Task<AuthHandlerSignInResult> signInWithOAuthCridential(
        QString accessToken, QString idToken, QString providerId)
        = 0;
    // China region only.
    virtual QCoro::Task<AuthHandlerSignInResult> signInWithUserToken(QString userToken) = 0;
    virtual QCoro::Task<void> signOut() = 0;

    // Listeners are called in registration order with the signed-in flag after every change.
    virtual ListenerId addListener(Listener listener) = 0;
    virtual void removeListener(ListenerId id) = 0;
};

} // namespace vandrel::services
