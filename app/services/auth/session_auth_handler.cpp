/*
 * Keeps one session (user id, ID token and the token's expiry) in memory, mirrors it to three
 * local-store entries and tells listeners when a session starts or ends. initialize restores the
 * stored session, starts a timer that calls refreshAuth every refresh interval and then runs the
 * subclass's settle step. Subclasses finish a sign-in with completeSignIn, keep a refreshed token
 * with storeRefreshedToken and end the session with endSession. A generation counter, bumped on
 * every sign-in and sign-out, lets a slow restore drop what it read once a newer session has
 * replaced it.
 */
#include "app/services/auth/session_auth_handler.h"

#include "platform/cloud/jwt_payload.h"

namespace vandrel::services {

using platform::cloud::JwtFormatError;
using platform::cloud::JwtPayload;

namespace {

// Claims as a map literal: {iss: https://..., exp: 1700000000, firebase: {sign_in_provider: password}}
QString render(const nlohmann::ordered_json& value)
{
    if (value.is_object()) {
        QStringList parts;
        for (auto it = value.begin(); it != value.end(); ++it) {
            parts << QString::fromStdString(it.key()) + QStringLiteral(": ") + render(it.value());
        }
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    if (value.is_array()) {
        QStringList parts;
        for (const auto& element : value) {
            parts << render(element);
        }
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    // Strings print without quotes; numbers, booleans and null print as their JSON text, e.g. exp
    // as 1700000000.
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    return QString::fromStdString(value.dump());
}

} // namespace

SessionAuthHandler::SessionAuthHandler(std::shared_ptr<LocalStorage> store, std::chrono::seconds refreshInterval)
    : m_store(std::move(store))
    , m_refreshInterval(refreshInterval)
{
}

// The three getters return nullopt until a restore has finished and while signed out, since they
// go through isSignedIn.
std::optional<QString> SessionAuthHandler::getId() const
{
    return isSignedIn() ? std::optional(m_id) : std::nullopt;
}

std::optional<QString> SessionAuthHandler::getIdToken() const
{
    return isSignedIn() ? std::optional(m_token) : std::nullopt;
}

std::optional<QDateTime> SessionAuthHandler::getIdTokenExpirationTime() const
{
    return isSignedIn() ? std::optional(m_expiry) : std::nullopt;
}

QString SessionAuthHandler::getDebugInfo() const
{
    if (!isSignedIn()) {
        return {};
    }
    try {
        // A token that does not decode gives an empty text, the same as being signed out.
        return render(JwtPayload::decode(m_token).claims());
    } catch (const JwtFormatError&) {
        return {};
    }
}

AuthHandler::ListenerId SessionAuthHandler::addListener(Listener listener)
{
    return m_listeners.add(std::move(listener));
}

void SessionAuthHandler::removeListener(ListenerId id)
{
    m_listeners.remove(id);
}

void SessionAuthHandler::notify()
{
    m_listeners.notify(m_signedIn);
}

QCoro::Task<void> SessionAuthHandler::initialize()
{
    // Once a restore has finished, a later call returns at once without restoring again or
    // starting a second timer.
    if (m_initialized) {
        co_return;
    }
    co_await restore();
    m_refreshTimer = std::make_unique<QTimer>();
    // The timer is the connection's context object, so the lambda stops firing once m_refreshTimer
    // is destroyed; the task refreshAuth returns is not awaited.
    QObject::connect(m_refreshTimer.get(), &QTimer::timeout, m_refreshTimer.get(), [this] { refreshAuth(); });
    m_refreshTimer->start(std::chrono::duration_cast<std::chrono::milliseconds>(m_refreshInterval));
    co_await settle();
}

QCoro::Task<void> SessionAuthHandler::restore()
{
    // Taken before the first await: a sign-in or sign-out during the reads bumps m_generation, and
    // the stale stored session is then not applied.
    const quint64 generation = m_generation;
    bool restored = false;
    QString id;
    QString token;
    QDateTime expiry;
    try {
        const auto signedIn = co_await m_store->getBool(QString::fromLatin1(kIsSignedInKey));
        if (signedIn.value_or(false)) {
            const auto storedId = co_await m_store->getString(QString::fromLatin1(kIdKey));
            const auto storedToken = co_await m_store->getString(QString::fromLatin1(kTokenKey));
            if (storedId && storedToken) {
                // The expiry is decoded first, so a token that does not decode throws before
                // anything is kept and the session restores as signed out.
                expiry = JwtPayload::decode(*storedToken).expiry();
                id = *storedId;
                token = *storedToken;
                restored = true;
            }
        }
    } catch (...) {
        // A damaged entry restores as signed out.
        restored = false;
    }
    // Marked initialised before the listeners hear of the session, so that what they read agrees with
    // what they were told.
    m_initialized = true;
    // Listeners hear only of a restored session; a signed-out restore notifies no one.
    if (restored && generation == m_generation) {
        m_id = id;
        m_token = token;
        m_expiry = expiry;
        m_signedIn = true;
        notify();
    }
}

QCoro::Task<void> SessionAuthHandler::save()
{
    // The store completes its writes off the event loop: what is saved is the session as it is now,
    // read before the first write is awaited.
    const auto store = m_store;
    const bool signedIn = m_signedIn;
    const QString id = m_id;
    const QString token = m_token;
    try {
        const bool flagSaved = co_await store->setBool(QString::fromLatin1(kIsSignedInKey), signedIn);
        // The id and token are written only while signed in and only after the flag was written; a
        // sign-out leaves the old id and token entries behind a false flag.
        if (signedIn && flagSaved) {
            if (co_await store->setString(QString::fromLatin1(kIdKey), id)) {
                co_await store->setString(QString::fromLatin1(kTokenKey), token);
            }
        }
    } catch (...) {
        // The store reports its own failures; the session in memory stays as it is.
    }
}

QCoro::Task<AuthHandlerSignInResult> SessionAuthHandler::completeSignIn(QString id, QString token)
{
    QDateTime expiry;
    try {
        // A token whose payload does not decode fails before any state changes.
        expiry = JwtPayload::decode(token).expiry();
    } catch (const JwtFormatError&) {
        co_return AuthHandlerSignInResult::fail;
    }
    // Bumped before save is awaited, so a restore still reading the store discards what it reads.
    ++m_generation;
    m_id = std::move(id);
    m_token = std::move(token);
    m_expiry = expiry;
    m_signedIn = true;
    co_await save();
    notify();
    co_return AuthHandlerSignInResult::success;
}

QCoro::Task<bool> SessionAuthHandler::storeRefreshedToken(QString token)
{
    QDateTime expiry;
    try {
        expiry = JwtPayload::decode(token).expiry();
    } catch (const JwtFormatError&) {
        co_return false;
    }
    // m_generation and m_signedIn stay as they are and listeners are not told; a refresh changes
    // only the token and its expiry.
    m_token = std::move(token);
    m_expiry = expiry;
    co_await save();
    co_return true;
}

QCoro::Task<void> SessionAuthHandler::endSession()
{
    ++m_generation;
    // m_id and m_token keep their values, but the getters hide them because isSignedIn is now
    // false.
    m_signedIn = false;
    co_await save();
    notify();
}

} // namespace vandrel::services
