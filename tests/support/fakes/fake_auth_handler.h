#pragma once

#include "app/services/auth/auth_handler.h"

#include <map>

namespace vandrel::test_support {

// A session whose state the test sets directly.
class FakeAuthHandler : public services::AuthHandler {
public:
    QCoro::Task<void> initialize() override { co_return; }
    bool isSignedIn() const override { return signedIn; }
    std::optional<QString> getId() const override { return signedIn ? std::optional(id) : std::nullopt; }
    std::optional<QString> getIdToken() const override { return signedIn ? std::optional(token) : std::nullopt; }
    std::optional<QDateTime> getIdTokenExpirationTime() const override
    {
        return signedIn ? std::optional(expiry) : std::nullopt;
    }
    QString getDebugInfo() const override { return signedIn ? QStringLiteral("{user_id: ") + id + "}" : QString(); }
    QCoro::Task<bool> refreshAuth() override
    {
        ++refreshCount;
        // Counts every attempt. The refresh succeeds only while the session is signed in and
        // `refreshSucceeds` allows it.
        co_return refreshSucceeds&& signedIn;
    }
    QCoro::Task<services::AuthHandlerSignInResult> signInWithEmailAndPassword(QString, QString) override
    {
        co_return signInResult;
    }
    QCoro::Task<services::AuthHandlerSignInResult> signInWithCustomToken(QString) override { co_return signInResult; }
    QCoro::Task<services::AuthHandlerSignInResult> signInWithOAuthCridential(QString, QString, QString) override
    {
        co_return signInResult;
    }
    QCoro::Task<services::AuthHandlerSignInResult> signInWithUserToken(QString) override { co_return signInResult; }
    QCoro::Task<void> signOut() override
    {
        // Going through setSignedIn lets the listeners hear the sign-out.
        setSignedIn(false);
        co_return;
    }
    ListenerId addListener(Listener listener) override
    {
        // Ids start at 1 and are never reused, so removing one listener cannot drop another.
        m_listeners.emplace(++m_nextId, std::move(listener));
        return m_nextId;
    }
    void removeListener(ListenerId listenerId) override { m_listeners.erase(listenerId); }

    void setSignedIn(bool value)
    {
        signedIn = value;
        // The loop runs over a copy, so a listener may add or remove listeners while it is being
        // told. Listeners hear the value even when it did not change.
        const auto copy = m_listeners;
        for (const auto& [key, listener] : copy) {
            listener(value);
        }
    }

    bool signedIn = false;
    QString id = QStringLiteral("user-1");
    QString token = QStringLiteral("token-1");
    QDateTime expiry = QDateTime::currentDateTimeUtc().addSecs(3600);
    bool refreshSucceeds = true;
    int refreshCount = 0;
    services::AuthHandlerSignInResult signInResult = services::AuthHandlerSignInResult::success;

private:
    std::map<ListenerId, Listener> m_listeners;
    ListenerId m_nextId = 0;
};

} // namespace vandrel::test_support
