#pragma once

#include "app/services/auth/session_auth_handler.h"

#include <memory>

namespace vandrel::platform::cloud {
class FirebaseApp;
class FirebaseAuth;
} // namespace vandrel::platform::cloud

namespace vandrel::services {

// The session over the cloud platform's authentication service (Global region). The platform client
// keeps its refresh token in the local store under a key of its own, so a restored session can
// still be refreshed after a restart.
class FirebaseAuthhandler : public SessionAuthHandler {
public:
    static constexpr const char* kPlatformUserKey = "AuthHandler_PlatformUser";

    explicit FirebaseAuthhandler(
        std::shared_ptr<LocalStorage> store, std::shared_ptr<platform::cloud::FirebaseApp> app = {});

    QCoro::Task<bool> refreshAuth() override;
    QCoro::Task<AuthRefreshResult> refreshSession() override;
    QCoro::Task<AuthHandlerSignInResult> signInWithEmailAndPassword(QString email, QString password) override;
    QCoro::Task<AuthHandlerSignInResult> signInWithCustomToken(QString token) override;
    QCoro::Task<AuthHandlerSignInResult> signInWithOAuthCridential(
        QString accessToken, QString idToken, QString providerId) override;
    QCoro::Task<AuthHandlerSignInResult> signInWithUserToken(QString userToken) override;
    QCoro::Task<void> signOut() override;

protected:
    QCoro::Task<void> settle() override;

private:
    // Finishes a platform sign-in: the user's id and a fresh ID token make the session.
    QCoro::Task<AuthHandlerSignInResult> adopt(QString uid);

    std::shared_ptr<platform::cloud::FirebaseApp> m_app;
    platform::cloud::FirebaseAuth* m_auth;
};

} // namespace vandrel::services
