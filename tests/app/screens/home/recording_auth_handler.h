#pragma once

#include "app/services/auth/auth_handler.h"

#include <functional>
#include <memory>

namespace vandrel::home_test {

// The real session, with a hook that runs when signOut is called (before the real sign-out), so a
// test can look at everything else at that moment.
class RecordingAuthHandler : public services::AuthHandler {
public:
    explicit RecordingAuthHandler(std::shared_ptr<services::AuthHandler> real)
        : m_real(std::move(real))
    {
    }

    QCoro::Task<void> initialize() override { return m_real->initialize(); }
    bool isSignedIn() const override { return m_real->isSignedIn(); }
    std::optional<QString> getId() const override { return m_real->getId(); }
    std::optional<QString> getIdToken() const override { return m_real->getIdToken(); }
    std::optional<QDateTime> getIdTokenExpirationTime() const override
    {
        return expiryOverride ? expiryOverride : m_real->getIdTokenExpirationTime();
    }
    QString getDebugInfo() const override { return m_real->getDebugInfo(); }
    QCoro::Task<bool> refreshAuth() override
    {
        ++refreshCount;
        const bool refreshed = co_await m_real->refreshAuth();
        ++m_refreshesDone;
        co_return refreshed;
    }
    // Refreshes that have answered; whoever awaited one has gone on by the time this is read.
    int refreshesDone() const { return m_refreshesDone; }
    QCoro::Task<services::AuthHandlerSignInResult> signInWithEmailAndPassword(QString email, QString password) override
    {
        return m_real->signInWithEmailAndPassword(std::move(email), std::move(password));
    }
    QCoro::Task<services::AuthHandlerSignInResult> signInWithCustomToken(QString token) override
    {
        return m_real->signInWithCustomToken(std::move(token));
    }
    QCoro::Task<services::AuthHandlerSignInResult> signInWithOAuthCridential(
        QString accessToken, QString idToken, QString providerId) override
    {
        return m_real->signInWithOAuthCridential(std::move(accessToken), std::move(idToken), std::move(providerId));
    }
    QCoro::Task<services::AuthHandlerSignInResult> signInWithUserToken(QString userToken) override
    {
        return m_real->signInWithUserToken(std::move(userToken));
    }
    QCoro::Task<void> signOut() override
    {
        ++signOutCount;
        if (onSignOut) {
            onSignOut();
        }
        return m_real->signOut();
    }
    ListenerId addListener(Listener listener) override { return m_real->addListener(std::move(listener)); }
    void removeListener(ListenerId id) override { m_real->removeListener(id); }

    std::function<void()> onSignOut;
    int signOutCount = 0;
    int refreshCount = 0;
    // Stands for the session's own expiry when set.
    std::optional<QDateTime> expiryOverride;

private:
    std::shared_ptr<services::AuthHandler> m_real;
    int m_refreshesDone = 0;
};

} // namespace vandrel::home_test
