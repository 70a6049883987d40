/*
 * Keeps the sign-in session over the Authing client for the China region; the shared
 * SessionAuthHandler base holds the session state. Sign-in paths call init on the client before
 * using it and hand the resulting id and token to completeSignIn. Refresh checks generation()
 * after each await so that a stale reply is thrown away. Client exceptions are mapped to results:
 * transport errors become networkFailed or unreachable, and everything else becomes fail or
 * rejected.
 */
#include "app/services/auth/authing_authhandler.h"

#include "app/services/config/app_config.h"
#include "app/services/config/flavor_configuration.h"
#include "app/services/utility/unsupported_operation_error.h"
#include "platform/cloud/authing_client.h"
#include "platform/cloud/jwt_payload.h"

namespace vandrel::services {

using platform::cloud::AuthingClient;
using platform::cloud::AuthingException;
using platform::cloud::JwtPayload;

namespace {

// The base is told to refresh once per day (86400 seconds).
constexpr std::chrono::seconds kRefreshInterval { 86400 };
// This is the loginByAccount result code that signInWithEmailAndPassword reports as
// userOrPasswordWrong.
constexpr int kWrongAccountOrPassword = 2333;

const AppConfig& requireChina(const std::shared_ptr<AppConfig>& config)
{
    // The constructor calls this first in its initialiser list, so a handler outside China throws
    // before any client is created.
    if (config->appCountry() != AppCountry::China) {
        throw UnsupportedOperationError("Authing client is only for China");
    }
    return *config;
}

// The user id of an Authing token: the "id" member of its "data" claim.
QString dataId(const QString& token)
{
    const auto payload = JwtPayload::decode(token);
    const auto& claims = payload.claims();
    const auto data = claims.find("data");
    // An absent data claim, a data claim that is not an object, or an id that is not text all give
    // an empty id, which signInWithUserToken treats as failure.
    if (data == claims.end() || !data->is_object() || !data->contains("id") || !(*data)["id"].is_string()) {
        return {};
    }
    return QString::fromStdString((*data)["id"].get<std::string>());
}

AuthHandlerSignInResult errorResult(const AuthingException& error)
{
    // Only a transport error counts as a network failure; any other Authing error is a plain
    // failure.
    return error.transport() ? AuthHandlerSignInResult::networkFailed : AuthHandlerSignInResult::fail;
}

} // namespace

AuthingAuthhandler::AuthingAuthhandler(std::shared_ptr<AppConfig> config, std::shared_ptr<LocalStorage> store)
    : SessionAuthHandler(std::move(store), kRefreshInterval)
    , m_userPoolId(requireChina(config).configuration().text("authing.userPoolId"))
    , m_appId(config->configuration().text("authing.appId"))
    , m_client(std::make_unique<AuthingClient>(config->configuration().text("authing.host")))
{
}

AuthingAuthhandler::~AuthingAuthhandler() = default;

void AuthingAuthhandler::adoptSessionUser()
{
    // The token is set only when the client has no user and a session is signed in, so a user the
    // client already knows is never overwritten.
    if (!m_client->currentUser() && isSignedIn()) {
        m_client->setCurrentUserToken(token());
    }
}

QCoro::Task<bool> AuthingAuthhandler::refreshAuth()
{
    co_return co_await refreshSession() == AuthRefreshResult::refreshed;
}

QCoro::Task<AuthRefreshResult> AuthingAuthhandler::refreshSession()
{
    if (!isSignedIn()) {
        co_return AuthRefreshResult::rejected;
    }
    // The generation is captured before the first await and compared after each one. Any change
    // makes the refresh rejected without storing a token.
    const quint64 session = generation();
    try {
        co_await m_client->init(m_userPoolId, m_appId);
        if (session != generation()) {
            co_return AuthRefreshResult::rejected;
        }
        // This runs after init, so a restored session gives the client a user whose token
        // updateIdToken can renew.
        adoptSessionUser();
        const auto result = co_await m_client->updateIdToken();
        if (session != generation() || result.code != 200 || !result.user) {
            co_return AuthRefreshResult::rejected;
        }
        // notify only runs once the new token has been stored. A store that fails reports rejected
        // and tells no listener.
        if (!co_await storeRefreshedToken(result.user->token)) {
            co_return AuthRefreshResult::rejected;
        }
        notify();
        co_return AuthRefreshResult::refreshed;
    } catch (const AuthingException& error) {
        // A transport error says nothing about the session, so it is reported as unreachable;
        // every other error is reported as rejected.
        co_return error.transport() ? AuthRefreshResult::unreachable : AuthRefreshResult::rejected;
    } catch (...) {
        co_return AuthRefreshResult::rejected;
    }
}

QCoro::Task<AuthHandlerSignInResult> AuthingAuthhandler::signInWithEmailAndPassword(QString email, QString password)
{
    try {
        co_await m_client->init(m_userPoolId, m_appId);
        const auto result = co_await m_client->loginByAccount(email, password);
        if (result.code == 200 && result.user) {
            co_return co_await completeSignIn(result.user->id, result.user->token);
        }
        // Any other non-200 code, or a 200 reply without a user, is a plain failure.
        co_return result.code == kWrongAccountOrPassword ? AuthHandlerSignInResult::userOrPasswordWrong
                                                         : AuthHandlerSignInResult::fail;
    } catch (const AuthingException& error) {
        co_return errorResult(error);
    } catch (...) {
        co_return AuthHandlerSignInResult::fail;
    }
}

// Authing has no custom-token sign-in, so this always fails.
QCoro::Task<AuthHandlerSignInResult> AuthingAuthhandler::signInWithCustomToken(QString)
{
    co_return AuthHandlerSignInResult::fail;
}

QCoro::Task<AuthHandlerSignInResult> AuthingAuthhandler::signInWithOAuthCridential(QString, QString, QString)
{
    co_return AuthHandlerSignInResult::fail;
}

QCoro::Task<AuthHandlerSignInResult> AuthingAuthhandler::signInWithUserToken(QString userToken)
{
    try {
        co_await m_client->init(m_userPoolId, m_appId);
        // The caller's user token becomes the client's current user, so that updateIdToken
        // exchanges it for a fresh identity token.
        m_client->setCurrentUserToken(userToken);
        const auto result = co_await m_client->updateIdToken();
        if (result.code != 200 || !result.user) {
            co_return AuthHandlerSignInResult::fail;
        }
        // The user id is taken from the new token's data claim, because this path gets no separate
        // user id.
        const QString id = dataId(result.user->token);
        if (id.isEmpty()) {
            co_return AuthHandlerSignInResult::fail;
        }
        co_return co_await completeSignIn(id, result.user->token);
    } catch (const AuthingException& error) {
        co_return errorResult(error);
    } catch (...) {
        co_return AuthHandlerSignInResult::fail;
    }
}

QCoro::Task<void> AuthingAuthhandler::signOut()
{
    try {
        adoptSessionUser();
        // The service logout is attempted only when there is a client user, whether already known
        // or adopted from the session.
        if (m_client->currentUser()) {
            co_await m_client->init(m_userPoolId, m_appId);
            co_await m_client->logout();
        }
    } catch (...) {
        // The local session ends whatever the service says.
    }
    co_await endSession();
}

} // namespace vandrel::services
