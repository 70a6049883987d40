#pragma once

#include "platform/cloud/firebase_options.h"

#include <QNetworkAccessManager>
#include <QUrl>

#include <memory>

namespace vandrel::platform::cloud {

class FirebaseAuth;
class FirebaseStorage;

// One configured app of the cloud platform with its authentication and storage instances. The
// program initialises the default app once at start (Global region only).
class FirebaseApp {
public:
    explicit FirebaseApp(FirebaseOptions options);
    ~FirebaseApp();
    FirebaseApp(const FirebaseApp&) = delete;
    FirebaseApp& operator=(const FirebaseApp&) = delete;

    static std::shared_ptr<FirebaseApp> initializeApp(FirebaseOptions options);
    // Throws std::logic_error when the default app was not initialised.
    static std::shared_ptr<FirebaseApp> defaultApp();
    static bool hasDefaultApp();

    const FirebaseOptions& options() const { return m_options; }
    QNetworkAccessManager& network() { return m_network; }
    FirebaseAuth& auth();
    FirebaseStorage& storage();

    // Endpoint of the authentication protocol ("accounts:signInWithPassword" and the like).
    QUrl identityToolkitUrl(const QString& method) const;
    QUrl secureTokenUrl() const;
    // Base of the storage protocol, without a trailing slash.
    QString storageBase() const;

private:
    FirebaseOptions m_options;
    QNetworkAccessManager m_network;
    std::unique_ptr<FirebaseAuth> m_auth;
    std::unique_ptr<FirebaseStorage> m_storage;
};

} // namespace vandrel::platform::cloud
