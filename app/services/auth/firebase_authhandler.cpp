/*
 * Keeps the sign-in session over the cloud platform's authentication, and stores the platform's
 * own user in the same LocalStorage as the session. Each sign-in path signs in with the platform
 * and then calls adopt, which fetches an identity token and passes the uid and token to
 * completeSignIn. The platform exceptions these calls raise are caught in each caller. Refresh
 * checks generation() after its await so that a stale token is never stored.
 */
#include "app/services/auth/firebase_authhandler.h"

#include "app/services/auth/local_storage_auth_persistence.h"
#include "platform/cloud/firebase_app.h"
#include "platform/cloud/firebase_auth.h"
#include "platform/core/signal_wait.h"

namespace vandrel::services {

using platform::cloud::FirebaseApp;
using platform::cloud::FirebaseAuth;
using platform::cloud::FirebaseAuthException;
using platform::cloud::OAuthCredential;

namespace {

// The base is told to refresh every 30 minutes (1800 seconds).
constexpr std::chrono::seconds kRefreshInterval { 1800 };

bool isNetworkFailure(const FirebaseAuthException& error)
{
    // Only the network-request-failed code counts as unreachable or networkFailed; every other
    // code counts as a refusal.
    return error.code() == QStringLiteral("network-request-failed");
}

} // namespace

// The store is copied into the base here and only moved in the body, so the base and the
// persistence share it. Moving it first would give the base null.
FirebaseAuthhandler::FirebaseAuthhandler(std::shared_ptr<LocalStorage> store, std::shared_ptr<FirebaseApp> app)
    : SessionAuthHandler(store, kRefreshInterval)
    , m_app(app ? std::move(app) : FirebaseApp::defaultApp())
    , m_auth(&m_app->auth())
{
    // Persistence is set in the constructor, before initialize can restore a session.
    m_auth->setPersistence(
        std::make_shared<LocalStorageAuthPersistence>(std::move(store), QString::fromLatin1(kPlatformUserKey)));
}

QCoro::Task<void> FirebaseAuthhandler::settle()
{
    // The platform's own restore ends with an auth-state event, waited for at most 500 ms. A store
    // that answers at once has let it pass already (often before anyone could listen): then there
    // is nothing to wait for.
    if (m_auth->isRestoring()) {
        co_await platform::signalOrTimeout(m_auth, &FirebaseAuth::authStateChanged, std::chrono::milliseconds(500));
    }
}

QCoro::Task<bool> FirebaseAuthhandler::refreshAuth()
{
    co_return co_await refreshSession() == AuthRefreshResult::refreshed;
}

QCoro::Task<AuthRefreshResult> FirebaseAuthhandler::refreshSession()
{
    if (!isSignedIn()) {
        co_return AuthRefreshResult::rejected;
    }
    const quint64 session = generation();
    try {
        // A session that is signed in locally but has no platform user cannot be refreshed, so it
        // is reported as rejected.
        if (!m_auth->currentUser()) {
            co_return AuthRefreshResult::rejected;
        }
        const auto result = co_await m_auth->getIdTokenResult();
        // A token from a session that has since changed, or an empty token, is discarded as
        // rejected.
        if (session != generation() || !result || result->token.isEmpty()) {
            co_return AuthRefreshResult::rejected;
        }
        co_return co_await storeRefreshedToken(result->token) ? AuthRefreshResult::refreshed
                                                              : AuthRefreshResult::rejected;
    } catch (const FirebaseAuthException& error) {
        co_return isNetworkFailure(error) ? AuthRefreshResult::unreachable : AuthRefreshResult::rejected;
    } catch (...) {
        co_return AuthRefreshResult::rejected;
    }
}

QCoro::Task<AuthHandlerSignInResult> FirebaseAuthhandler::adopt(QString uid)
{
    // This call is not guarded here; it relies on each caller's try block to catch what it throws.
    const auto token = co_await m_auth->getIdTokenResult();
    // An empty uid fails too, even when a token came back.
    if (uid.isEmpty() || !token || token->token.isEmpty()) {
        co_return AuthHandlerSignInResult::fail;
    }
    co_return co_await completeSignIn(uid, token->token);
}

QCoro::Task<AuthHandlerSignInResult> FirebaseAuthhandler::signInWithEmailAndPassword(QString email, QString password)
{
    try {
        const auto user = co_await m_auth->signInWithEmailAndPassword(email, password);
        co_return co_await adopt(user.uid);
    } catch (const FirebaseAuthException& error) {
        const QString& code = error.code();
        // The service answers INVALID_LOGIN_CREDENTIALS for both when it hides which one was wrong.
        if (code == QStringLiteral("user-not-found") || code == QStringLiteral("wrong-password")
            || code == QStringLiteral("invalid-credential")) {
            co_return AuthHandlerSignInResult::userOrPasswordWrong;
        }
        co_return isNetworkFailure(error) ? AuthHandlerSignInResult::networkFailed : AuthHandlerSignInResult::fail;
    } catch (...) {
        // Whatever else goes wrong is a failed sign-in, never an error for the login page to show.
        co_return AuthHandlerSignInResult::fail;
    }
}

QCoro::Task<AuthHandlerSignInResult> FirebaseAuthhandler::signInWithCustomToken(QString token)
{
    try {
        const auto user = co_await m_auth->signInWithCustomToken(token);
        co_return co_await adopt(user.uid);
    } catch (const FirebaseAuthException& error) {
        co_return isNetworkFailure(error) ? AuthHandlerSignInResult::networkFailed : AuthHandlerSignInResult::fail;
    } catch (...) {
        co_return AuthHandlerSignInResult::fail;
    }
}

QCoro::Task<AuthHandlerSignInResult> FirebaseAuthhandler::signInWithOAuthCridential(
    QString accessToken, QString idToken, QString providerId)
{
    try {
        const OAuthCredential credential { providerId, accessToken, idToken };
        const auto user = co_await m_auth->signInWithCredential(credential);
        co_return co_await adopt(user.uid);
    } catch (const FirebaseAuthException& error) {
        co_return isNetworkFailure(error) ? AuthHandlerSignInResult::networkFailed : AuthHandlerSignInResult::fail;
    } catch (...) {
        co_return AuthHandlerSignInResult::fail;
    }
}

// The user-token sign-in belongs to the China region, so here it always fails.
QCoro::Task<AuthHandlerSignInResult> FirebaseAuthhandler::signInWithUserToken(QString)
{
    co_return AuthHandlerSignInResult::fail;
}

QCoro::Task<void> FirebaseAuthhandler::signOut()
{
    try {
        // The platform sign-out runs only when a platform user exists.
        if (m_auth->currentUser()) {
            co_await m_auth->signOut();
        }
    } catch (...) {
        // The local session ends whatever the platform says.
    }
    co_await endSession();
}

} // namespace vandrel::services
