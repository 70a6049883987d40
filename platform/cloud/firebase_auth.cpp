/*
 * Signs users in over the identity endpoints and keeps one session in memory: the user, the ID
 * token with its expiry, and the refresh token. Only uid, email and refresh token are written to
 * the persistence, as a JSON entry. setPersistence starts restore, and each public operation first
 * awaits ensureRestored so that it acts on the restored session. A generation counter, bumped by
 * each sign-in and sign-out, lets restore and token refresh drop results that arrive for an
 * earlier user. Failures become FirebaseAuthException with the SDKs' codes, and changeState tells
 * both the listeners and the authStateChanged signal.
 */
#include "platform/cloud/firebase_auth.h"
#include "platform/cloud/reply_json.h"

#include "platform/cloud/firebase_app.h"
#include "platform/cloud/http_exchange.h"
#include "platform/cloud/jwt_payload.h"

#include <QCoroSignal>
#include <QTimer>
#include <QUrlQuery>

namespace vandrel::platform::cloud {

using nlohmann::json;

namespace {

// The protocol's reason words, as the client SDKs name them.
QString codeForReason(const QString& reason)
{
    // Several reasons share one code: both "EMAIL_NOT_FOUND" and "USER_NOT_FOUND" give
    // "user-not-found", and a reason missing here gives "unknown".
    static const std::map<QString, QString> codes = {
        { QStringLiteral("EMAIL_NOT_FOUND"), QStringLiteral("user-not-found") },
        { QStringLiteral("USER_NOT_FOUND"), QStringLiteral("user-not-found") },
        { QStringLiteral("INVALID_PASSWORD"), QStringLiteral("wrong-password") },
        { QStringLiteral("INVALID_LOGIN_CREDENTIALS"), QStringLiteral("invalid-credential") },
        { QStringLiteral("INVALID_IDP_RESPONSE"), QStringLiteral("invalid-credential") },
        { QStringLiteral("INVALID_EMAIL"), QStringLiteral("invalid-email") },
        { QStringLiteral("MISSING_PASSWORD"), QStringLiteral("missing-password") },
        { QStringLiteral("USER_DISABLED"), QStringLiteral("user-disabled") },
        { QStringLiteral("TOO_MANY_ATTEMPTS_TRY_LATER"), QStringLiteral("too-many-requests") },
        { QStringLiteral("INVALID_CUSTOM_TOKEN"), QStringLiteral("invalid-custom-token") },
        { QStringLiteral("CREDENTIAL_MISMATCH"), QStringLiteral("custom-token-mismatch") },
        { QStringLiteral("OPERATION_NOT_ALLOWED"), QStringLiteral("operation-not-allowed") },
        { QStringLiteral("TOKEN_EXPIRED"), QStringLiteral("user-token-expired") },
        { QStringLiteral("INVALID_REFRESH_TOKEN"), QStringLiteral("invalid-user-token") },
        { QStringLiteral("INVALID_GRANT_TYPE"), QStringLiteral("invalid-user-token") },
        { QStringLiteral("MISSING_REFRESH_TOKEN"), QStringLiteral("invalid-user-token") },
        { QStringLiteral("API_KEY_INVALID"), QStringLiteral("invalid-api-key") },
    };
    const auto it = codes.find(reason);
    return it == codes.end() ? QStringLiteral("unknown") : it->second;
}

// "TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account ..." -> "TOO_MANY_ATTEMPTS_TRY_LATER"
QString reasonOf(const json& answer)
{
    // An answer without an object "error" holding a string "message" yields an empty reason, which
    // failureOf then reports by HTTP status instead.
    if (answer.is_object() && answer.contains("error") && answer["error"].is_object()) {
        const auto& message = answer["error"]["message"];
        if (message.is_string()) {
            // Keeps the text up to the first space, dropping the service's free-text explanation
            // that follows the reason word.
            return QString::fromStdString(message.get<std::string>()).section(QLatin1Char(' '), 0, 0);
        }
    }
    return {};
}

FirebaseAuthException failureOf(const HttpResponse& response)
{
    // Without an answer there is no reason word to map, so the transport's own description becomes
    // the text under "network-request-failed".
    if (!response.answered()) {
        return FirebaseAuthException(QStringLiteral("network-request-failed"), response.transportError);
    }
    const json answer = parseReply<json>(response.body);
    const QString reason = reasonOf(answer);
    if (reason.isEmpty()) {
        // For example a 503 with an HTML body gives code "unknown" and text "HTTP status 503".
        return FirebaseAuthException(QStringLiteral("unknown"), QStringLiteral("HTTP status %1").arg(response.status));
    }
    return FirebaseAuthException(codeForReason(reason), reason);
}

QString textMember(const json& object, const char* key)
{
    const auto it = object.find(key);
    // A missing member and a non-string value both come back empty, and callers treat empty as
    // absent.
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

QString userIdOf(const JwtPayload& claims)
{
    const QString userId = claims.text("user_id");
    // Prefers the "user_id" claim and falls back to the standard "sub" subject when it is empty.
    return userId.isEmpty() ? claims.text("sub") : userId;
}

} // namespace

FirebaseAuth::FirebaseAuth(FirebaseApp& app)
    : m_app(app)
{
}

void FirebaseAuth::setPersistence(std::shared_ptr<AuthPersistence> persistence)
{
    m_persistence = persistence;
    // Set before restore starts, so an operation called right after this waits in ensureRestored
    // for the restored signal instead of acting on no session.
    m_restoring = true;
    restore(std::move(persistence));
}

QCoro::Task<void> FirebaseAuth::restore(std::shared_ptr<AuthPersistence> persistence)
{
    // Captured before the load is awaited; comparing it afterwards shows whether a sign-in or
    // sign-out happened in between.
    const quint64 generation = m_generation;
    std::optional<QString> stored;
    try {
        stored = co_await persistence->load();
    } catch (...) {
        // A failed load is treated like an empty store, and the user starts signed out.
        stored.reset();
    }
    // A sign-in or sign-out during the load wins over what was stored.
    if (stored && generation == m_generation) {
        // Parses without exceptions, so a corrupt entry yields a non-object and restores nothing.
        const json entry = json::parse(stored->toStdString(), nullptr, false);
        const QString uid = entry.is_object() ? textMember(entry, "uid") : QString();
        const QString refreshToken = entry.is_object() ? textMember(entry, "refreshToken") : QString();
        if (!uid.isEmpty() && !refreshToken.isEmpty()) {
            // Only the refresh token is kept, so the restored session has no ID token, and the
            // first getIdTokenResult always refreshes.
            m_session = Session { FirebaseUser { uid, textMember(entry, "email") }, {}, {}, refreshToken };
        }
    }
    m_restoring = false;
    // Emitted first so that waiters in ensureRestored resume; the listeners then hear the state
    // whether or not anything was restored.
    emit restored();
    changeState(m_session.has_value());
}

QCoro::Task<void> FirebaseAuth::ensureRestored()
{
    // Returns at once when no restore is running, including when no persistence was ever set.
    if (m_restoring) {
        co_await qCoro(this, &FirebaseAuth::restored);
    }
}

std::optional<FirebaseUser> FirebaseAuth::currentUser() const
{
    return m_session ? std::optional(m_session->user) : std::nullopt;
}

QCoro::Task<json> FirebaseAuth::call(QString method, json body)
{
    QNetworkRequest request(m_app.identityToolkitUrl(method));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const auto response = co_await sendHttp(m_app.network(), request, "POST", QByteArray::fromStdString(body.dump()));
    // Any status other than 200 becomes an exception through failureOf.
    if (response.status != 200) {
        throw failureOf(response);
    }
    json answer = parseReply<json>(response.body);
    if (!answer.is_object()) {
        throw FirebaseAuthException(QStringLiteral("internal-error"), QStringLiteral("malformed answer"));
    }
    co_return answer;
}

QCoro::Task<FirebaseUser> FirebaseAuth::completeSignIn(json answer)
{
    const QString idToken = textMember(answer, "idToken");
    const QString refreshToken = textMember(answer, "refreshToken");
    Session session;
    try {
        const auto claims = JwtPayload::decode(idToken);
        session.expiry = claims.expiry();
        session.user.uid = textMember(answer, "localId");
        if (session.user.uid.isEmpty()) {
            session.user.uid = userIdOf(claims);
        }
        session.user.email = textMember(answer, "email");
        if (session.user.email.isEmpty()) {
            session.user.email = claims.text("email");
        }
    } catch (const JwtFormatError& error) {
        throw FirebaseAuthException(QStringLiteral("internal-error"), QString::fromUtf8(error.what()));
    }
    if (session.user.uid.isEmpty() || refreshToken.isEmpty()) {
        throw FirebaseAuthException(QStringLiteral("internal-error"), QStringLiteral("incomplete answer"));
    }
    session.idToken = idToken;
    session.refreshToken = refreshToken;
    // Bumped before the session changes, so a refresh or restore still in flight for the previous
    // user discards its result.
    ++m_generation;
    m_session = session;
    // The session is stored before the state change is announced.
    co_await persist();
    changeState(true);
    co_return session.user;
}

QCoro::Task<FirebaseUser> FirebaseAuth::signInWithEmailAndPassword(QString email, QString password)
{
    co_await ensureRestored();
    json body = json::object();
    body["email"] = email.toStdString();
    body["password"] = password.toStdString();
    body["returnSecureToken"] = true;
    json answer = co_await call(QStringLiteral("accounts:signInWithPassword"), std::move(body));
    co_return co_await completeSignIn(std::move(answer));
}

QCoro::Task<FirebaseUser> FirebaseAuth::signInWithCustomToken(QString token)
{
    co_await ensureRestored();
    json body = json::object();
    body["token"] = token.toStdString();
    body["returnSecureToken"] = true;
    json answer = co_await call(QStringLiteral("accounts:signInWithCustomToken"), std::move(body));
    co_return co_await completeSignIn(std::move(answer));
}

QCoro::Task<FirebaseUser> FirebaseAuth::signInWithCredential(OAuthCredential credential)
{
    co_await ensureRestored();
    // The IdP exchange takes the provider's tokens as a form-encoded string inside the JSON body;
    // an ID token alone gives "id_token=...&providerId=...".
    QUrlQuery postBody;
    if (!credential.idToken.isEmpty()) {
        postBody.addQueryItem(QStringLiteral("id_token"), credential.idToken);
    }
    if (!credential.accessToken.isEmpty()) {
        postBody.addQueryItem(QStringLiteral("access_token"), credential.accessToken);
    }
    postBody.addQueryItem(QStringLiteral("providerId"), credential.providerId);
    json body = json::object();
    body["postBody"] = postBody.toString(QUrl::FullyEncoded).toStdString();
    body["requestUri"] = "http://localhost";
    body["returnIdpCredential"] = true;
    body["returnSecureToken"] = true;
    json answer = co_await call(QStringLiteral("accounts:signInWithIdp"), std::move(body));
    co_return co_await completeSignIn(std::move(answer));
}

QCoro::Task<std::optional<IdTokenResult>> FirebaseAuth::getIdTokenResult(bool forceRefresh)
{
    co_await ensureRestored();
    if (!m_session) {
        co_return std::nullopt;
    }
    // A token valid for more than five more minutes is reused; one expiring in four minutes is
    // refreshed even without forceRefresh.
    const auto soon = QDateTime::currentDateTimeUtc().addSecs(5 * 60);
    if (!forceRefresh && !m_session->idToken.isEmpty() && m_session->expiry > soon) {
        co_return IdTokenResult { m_session->idToken, m_session->expiry };
    }

    const quint64 generation = m_generation;
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    form.addQueryItem(QStringLiteral("refresh_token"), m_session->refreshToken);
    QNetworkRequest request(m_app.secureTokenUrl());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    const auto response
        = co_await sendHttp(m_app.network(), request, "POST", form.toString(QUrl::FullyEncoded).toUtf8());
    // A sign-in or sign-out during the refresh means the answer belongs to another user, so it is
    // refused rather than written into the new session.
    if (generation != m_generation || !m_session) {
        throw FirebaseAuthException(QStringLiteral("user-mismatch"), QStringLiteral("the user changed meanwhile"));
    }
    if (response.status != 200) {
        throw failureOf(response);
    }
    const json answer = parseReply<json>(response.body);
    const QString idToken = answer.is_object() ? textMember(answer, "id_token") : QString();
    const QString refreshToken = answer.is_object() ? textMember(answer, "refresh_token") : QString();
    QDateTime expiry;
    try {
        // The new expiry is read from the token's own claims.
        expiry = JwtPayload::decode(idToken).expiry();
    } catch (const JwtFormatError& error) {
        throw FirebaseAuthException(QStringLiteral("internal-error"), QString::fromUtf8(error.what()));
    }
    m_session->idToken = idToken;
    m_session->expiry = expiry;
    // Of the session's tokens, the stored entry holds only the refresh token, so it is rewritten
    // only when the service issued a different one.
    if (!refreshToken.isEmpty() && refreshToken != m_session->refreshToken) {
        m_session->refreshToken = refreshToken;
        co_await persist();
    }
    co_return IdTokenResult { idToken, expiry };
}

QCoro::Task<void> FirebaseAuth::signOut()
{
    co_await ensureRestored();
    // Bumped first so that an in-flight refresh or a pending restore cannot bring the old user
    // back.
    ++m_generation;
    const bool wasSignedIn = m_session.has_value();
    m_session.reset();
    co_await persist();
    // Signing out while already signed out clears the store but announces nothing.
    if (wasSignedIn) {
        changeState(false);
    }
}

QCoro::Task<void> FirebaseAuth::persist()
{
    // Without persistence the session lives only in memory.
    if (!m_persistence) {
        co_return;
    }
    // A local copy keeps the persistence alive across the awaits even if setPersistence replaces
    // it meanwhile.
    auto persistence = m_persistence;
    if (!m_session) {
        co_await persistence->clear();
        co_return;
    }
    json entry = json::object();
    entry["uid"] = m_session->user.uid.toStdString();
    entry["email"] = m_session->user.email.toStdString();
    entry["refreshToken"] = m_session->refreshToken.toStdString();
    co_await persistence->save(QString::fromStdString(entry.dump()));
}

int FirebaseAuth::addAuthStateListener(StateListener listener)
{
    // Ids start at 1 and are not reused by this instance.
    const int id = ++m_nextListener;
    m_listeners.emplace(id, listener);
    // The first call comes from the event loop, never from inside this method; a listener removed
    // before then is not called at all.
    QTimer::singleShot(0, this, [this, id] {
        const auto it = m_listeners.find(id);
        if (it != m_listeners.end()) {
            auto callback = it->second;
            callback(m_session.has_value());
        }
    });
    return id;
}

void FirebaseAuth::removeAuthStateListener(int id)
{
    m_listeners.erase(id);
}

void FirebaseAuth::changeState(bool signedIn)
{
    // Iterates a copy, so listeners may add or remove listeners while being told; one removed by
    // an earlier listener in this round is skipped.
    const auto listeners = m_listeners;
    for (const auto& [id, listener] : listeners) {
        if (m_listeners.count(id) != 0) {
            listener(signedIn);
        }
    }
    emit authStateChanged(signedIn);
}

} // namespace vandrel::platform::cloud
