/*
 * Holds the process-wide default app and builds each service's endpoint addresses from the
 * options, using plain HTTP on the emulator host when one is set. initializeApp replaces whatever
 * sat in the slot, so earlier shared pointers keep the old app alive while defaultApp hands out
 * the new one; defaultApp throws until initializeApp has run. auth() and storage() create their
 * instance on first use and the app owns it from then on.
 */
#include "platform/cloud/firebase_app.h"

#include "platform/cloud/firebase_auth.h"
#include "platform/cloud/firebase_storage.h"

#include <QUrlQuery>

#include <stdexcept>

namespace vandrel::platform::cloud {

namespace {

// A function-local static, so the slot is constructed on first call whatever the order in which
// other statics initialise.
std::shared_ptr<FirebaseApp>& defaultSlot()
{
    static std::shared_ptr<FirebaseApp> app;
    return app;
}

// The vendor's emulators take the production host name as the first path segment.
QString serviceBase(const FirebaseOptions& options, const QString& host)
{
    if (!options.emulatorHost.isEmpty()) {
        return QStringLiteral("http://%1/%2").arg(options.emulatorHost, host);
    }
    return QStringLiteral("https://%1").arg(host);
}

} // namespace

FirebaseApp::FirebaseApp(FirebaseOptions options)
    : m_options(std::move(options))
{
}

FirebaseApp::~FirebaseApp() = default;

std::shared_ptr<FirebaseApp> FirebaseApp::initializeApp(FirebaseOptions options)
{
    defaultSlot() = std::make_shared<FirebaseApp>(std::move(options));
    return defaultSlot();
}

std::shared_ptr<FirebaseApp> FirebaseApp::defaultApp()
{
    if (!defaultSlot()) {
        throw std::logic_error("the cloud platform's default app is not initialised");
    }
    return defaultSlot();
}

bool FirebaseApp::hasDefaultApp()
{
    return defaultSlot() != nullptr;
}

FirebaseAuth& FirebaseApp::auth()
{
    if (!m_auth) {
        m_auth = std::make_unique<FirebaseAuth>(*this);
    }
    return *m_auth;
}

FirebaseStorage& FirebaseApp::storage()
{
    if (!m_storage) {
        m_storage = std::make_unique<FirebaseStorage>(*this);
    }
    return *m_storage;
}

QUrl FirebaseApp::identityToolkitUrl(const QString& method) const
{
    QUrl url(
        serviceBase(m_options, QStringLiteral("identitytoolkit.googleapis.com")) + QStringLiteral("/v1/") + method);
    QUrlQuery query;
    // The API key travels in the query, so a method such as "accounts:signInWithPassword" ends up
    // as ".../v1/accounts:signInWithPassword?key=<apiKey>".
    query.addQueryItem(QStringLiteral("key"), m_options.apiKey);
    url.setQuery(query);
    return url;
}

QUrl FirebaseApp::secureTokenUrl() const
{
    QUrl url(serviceBase(m_options, QStringLiteral("securetoken.googleapis.com")) + QStringLiteral("/v1/token"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("key"), m_options.apiKey);
    url.setQuery(query);
    return url;
}

QString FirebaseApp::storageBase() const
{
    // The storage emulator serves the protocol at its root.
    if (!m_options.emulatorHost.isEmpty()) {
        return QStringLiteral("http://%1").arg(m_options.emulatorHost);
    }
    return QStringLiteral("https://firebasestorage.googleapis.com");
}

} // namespace vandrel::platform::cloud
