#pragma once

#include "app/services/auth/auth_handler.h"
#include "app/services/storage/local_storage.h"
#include "platform/core/listener_list.h"

#include <QTimer>

#include <chrono>
#include <memory>

namespace vandrel::services {

// What both identity services' sessions share: the state, its three stored entries, the listeners,
// the restore at start and the periodic refresh.
class SessionAuthHandler : public AuthHandler {
public:
    static constexpr const char* kIsSignedInKey = "AuthHandler_IsSignedIn";
    static constexpr const char* kIdKey = "AuthHandler_Id";
    static constexpr const char* kTokenKey = "AuthHandler_Token";

    QCoro::Task<void> initialize() override;
    bool isSignedIn() const override { return m_initialized && m_signedIn; }
    std::optional<QString> getId() const override;
    std::optional<QString> getIdToken() const override;
    std::optional<QDateTime> getIdTokenExpirationTime() const override;
    QString getDebugInfo() const override;

    ListenerId addListener(Listener listener) override;
    void removeListener(ListenerId id) override;

protected:
    SessionAuthHandler(std::shared_ptr<LocalStorage> store, std::chrono::seconds refreshInterval);

    // Runs at the end of initialize, after the session was restored.
    virtual QCoro::Task<void> settle() { co_return; }

    // Stores the user and the token, saves, notifies: success; a token without an expiry is a failure
    // and leaves the session as it was.
    QCoro::Task<AuthHandlerSignInResult> completeSignIn(QString id, QString token);
    // Keeps a refreshed token and saves; false when the token has no expiry.
    QCoro::Task<bool> storeRefreshedToken(QString token);
    QCoro::Task<void> endSession();
    void notify();

    // Changes with every sign-in and sign-out. A refresh compares it after every wait, so a token
    // that arrives for an earlier session is dropped instead of being stored for the next user.
    quint64 generation() const { return m_generation; }
    const QString& token() const { return m_token; }

private:
    QCoro::Task<void> save();
    QCoro::Task<void> restore();

    std::shared_ptr<LocalStorage> m_store;
    std::chrono::seconds m_refreshInterval;
    std::unique_ptr<QTimer> m_refreshTimer;
    bool m_initialized = false;
    bool m_signedIn = false;
    QString m_id;
    QString m_token;
    QDateTime m_expiry;
    quint64 m_generation = 0;
    platform::ListenerList<bool> m_listeners;
};

} // namespace vandrel::services
