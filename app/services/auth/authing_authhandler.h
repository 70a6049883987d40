#pragma once

#include "app/services/auth/session_auth_handler.h"

#include <memory>

namespace vandrel::platform::cloud {
class AuthingClient;
} // namespace vandrel::platform::cloud

namespace vandrel::services {

class AppConfig;

// The session over the Authing identity service (China region).
class AuthingAuthhandler : public SessionAuthHandler {
public:
    // Throws UnsupportedOperationError outside the China region.
    AuthingAuthhandler(std::shared_ptr<AppConfig> config, std::shared_ptr<LocalStorage> store);
    ~AuthingAuthhandler() override;

    QCoro::Task<bool> refreshAuth() override;
    QCoro::Task<AuthRefreshResult> refreshSession() override;
    QCoro::Task<AuthHandlerSignInResult> signInWithEmailAndPassword(QString email, QString password) override;
    QCoro::Task<AuthHandlerSignInResult> signInWithCustomToken(QString token) override;
    QCoro::Task<AuthHandlerSignInResult> signInWithOAuthCridential(
        QString accessToken, QString idToken, QString providerId) override;
    QCoro::Task<AuthHandlerSignInResult> signInWithUserToken(QString userToken) override;
    QCoro::Task<void> signOut() override;

private:
    // After a restart the client knows no user yet; the restored session's token is its user.
    void adoptSessionUser();

    QString m_userPoolId;
    QString m_appId;
    std::unique_ptr<platform::cloud::AuthingClient> m_client;
};

} // namespace vandrel::services
