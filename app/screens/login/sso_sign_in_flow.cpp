/*
 * Runs one single-sign-on attempt for a page. First, run builds the bridge request from the
 * identity-provider result, awaits the bridge through the SsoBridgeOpener, and by grant type hands
 * the returned credential to one of three continuations. Each continuation shows the busy overlay,
 * validates the token with the AuthApi, signs in through the AuthHandler and ends in finishSignIn.
 * That step either opens the session and goes home, or logs the failure, discards the attempt and
 * shows error 203. The m_alive token is checked through a weak pointer after each await, and
 * services are located on first use and cached.
 */
#include "app/screens/login/sso_sign_in_flow.h"

#include "app/screens/locate_all_repository.h"
#include "app/screens/login/signed_in_session.h"
#include "app/services/api/auth_api.h"
#include "app/services/auth/auth_handler.h"
#include "app/services/config/app_config.h"
#include "app/services/guard/sso_guard.h"
#include "app/services/localization/localization.h"
#include "app/services/locator/service_locator.h"
#include "app/services/logger/cloud_logger.h"
#include "app/services/upload/task_repository.h"

namespace vandrel::screens {

using namespace services;
using app_plugins::OpenIdGrantType;
using app_plugins::OpenIdProvider;
using app_plugins::SsoBridgeRequest;

namespace {

// Names the outcome for the failure report; a value outside the four cases reads as fail.
QString resultName(AuthHandlerSignInResult result)
{
    switch (result) {
    case AuthHandlerSignInResult::success:
        return QStringLiteral("success");
    case AuthHandlerSignInResult::fail:
        return QStringLiteral("fail");
    case AuthHandlerSignInResult::userOrPasswordWrong:
        return QStringLiteral("userOrPasswordWrong");
    case AuthHandlerSignInResult::networkFailed:
        return QStringLiteral("networkFailed");
    }
    return QStringLiteral("fail");
}

AppError loginFailed()
{
    return { 203, translate(QStringLiteral("error_203_login_failed")) };
}

} // namespace

SsoSignInFlow::SsoSignInFlow(LoginPageActions& actions, SsoBridgeOpener& opener, QString busyMessageKey)
    : m_actions(actions)
    , m_opener(opener)
    , m_busyMessageKey(std::move(busyMessageKey))
{
}

SsoSignInFlow::~SsoSignInFlow() = default;

// For example, networkFailed gives "SignResult: AuthHandlerSignInResult.networkFailed".
QString SsoSignInFlow::failureReport(AuthHandlerSignInResult result)
{
    return QStringLiteral("SignResult: AuthHandlerSignInResult.") + resultName(result);
}

AppConfig& SsoSignInFlow::appConfig()
{
    if (!m_appConfig) {
        m_appConfig = locate<AppConfig>();
    }
    return *m_appConfig;
}

SsoGuard& SsoSignInFlow::ssoGuard()
{
    if (!m_ssoGuard) {
        m_ssoGuard = locate<SsoGuard>();
    }
    return *m_ssoGuard;
}

AuthApi& SsoSignInFlow::authApi()
{
    if (!m_authApi) {
        m_authApi = locate<AuthApi>();
    }
    return *m_authApi;
}

AuthHandler& SsoSignInFlow::authHandler()
{
    if (!m_authHandler) {
        m_authHandler = locate<AuthHandler>();
    }
    return *m_authHandler;
}

TaskRepository& SsoSignInFlow::taskRepository()
{
    if (!m_taskRepository) {
        m_taskRepository = locate<TaskRepository>();
    }
    return *m_taskRepository;
}

// Unlike the other accessors it returns the shared pointer, so finishSignIn keeps the logger in a
// local of its own across its awaits.
std::shared_ptr<CloudLogger> SsoSignInFlow::cloudLogger()
{
    if (!m_cloudLogger) {
        m_cloudLogger = locate<CloudLogger>();
    }
    return m_cloudLogger;
}

QCoro::Task<> SsoSignInFlow::run(CheckIdpResult idp)
{
    const std::weak_ptr<bool> alive = m_alive;
    SsoBridgeRequest request;
    // The bridge is told whether the app runs in the Dev environment.
    request.isDev = appConfig().appEnvironment() == AppEnvironment::Dev;
    // The code flow needs a full OpenID provider, with issuer, client id and secret; the implicit
    // and Authing grants get a login URL instead.
    if (idp.grantType == CheckIdpGrantType::OAuthCodeFlow) {
        request.provider = OpenIdProvider { OpenIdGrantType::code, ssoGuard().getIssuer(idp),
            ssoGuard().getClientId(idp), ssoGuard().getClientSecret(idp) };
    } else {
        request.loginUrl = ssoGuard().getLoginUrl(idp);
    }
    const auto result = co_await m_opener.openSsoBridge(std::move(request));
    // A destroyed page, a bridge closed without a result, or a result without a credential all end
    // the attempt silently: no overlay has been shown yet and no error appears.
    if (alive.expired() || !result || !result->credential) {
        co_return;
    }
    const auto& credential = *result->credential;
    switch (idp.grantType) {
    case CheckIdpGrantType::OAuthImplicit:
        co_await continueSsoImplicit(credential.idToken);
        break;
    case CheckIdpGrantType::OAuthCodeFlow:
        // Only the code flow also passes the provider id and the optional access token.
        co_await continueSsoCodeFlow(idp.providerId, credential.idToken, credential.accessToken);
        break;
    case CheckIdpGrantType::Authing:
        co_await continueSsoAuthing(credential.idToken);
        break;
    }
}

QCoro::Task<> SsoSignInFlow::continueSsoImplicit(QString idToken)
{
    const std::weak_ptr<bool> alive = m_alive;
    // The busy text comes from the key the owning page passed in.
    m_actions.showBusy(translate(m_busyMessageKey));
    const auto customToken = co_await authApi().validateOAuth(idToken);
    if (alive.expired()) {
        co_return;
    }
    // Without a custom token the attempt ends with error 205, and no sign-in is tried.
    if (!customToken) {
        m_actions.dismissBusy();
        const AppError error { 205, translate(QStringLiteral("error_205_no_create_account_by_sso")) };
        co_await m_actions.showError(error);
        co_return;
    }
    auto result = AuthHandlerSignInResult::fail;
    try {
        result = co_await authHandler().signInWithCustomToken(*customToken);
    } catch (...) {
        // Anything thrown by the sign-in counts as a plain failure.
        result = AuthHandlerSignInResult::fail;
    }
    if (alive.expired()) {
        co_return;
    }
    co_await finishSignIn(result, CloudLoggerErrorType::ssoImplicitSignInWithCustomToken);
}

QCoro::Task<> SsoSignInFlow::continueSsoCodeFlow(
    QString providerId, QString idToken, std::optional<QString> accessToken)
{
    const std::weak_ptr<bool> alive = m_alive;
    m_actions.showBusy(translate(m_busyMessageKey));
    const auto customToken = co_await authApi().validateOAuth(idToken, accessToken);
    if (alive.expired()) {
        co_return;
    }
    // An empty token counts as none: for example, a validation that answers with an empty string
    // leads to signInWithOAuthCridential instead.
    const bool useCustomToken = customToken && !customToken->isEmpty();
    auto result = AuthHandlerSignInResult::fail;
    try {
        if (useCustomToken) {
            result = co_await authHandler().signInWithCustomToken(*customToken);
        } else {
            // The access token may be absent, and an empty string is sent in that case.
            result = co_await authHandler().signInWithOAuthCridential(
                accessToken.value_or(QString()), idToken, providerId);
        }
    } catch (...) {
        result = AuthHandlerSignInResult::fail;
    }
    if (alive.expired()) {
        co_return;
    }
    // The report type records which of the two sign-ins was used.
    co_await finishSignIn(result,
        useCustomToken ? CloudLoggerErrorType::ssoCodeFlowSignInWithCustomToken
                       : CloudLoggerErrorType::ssoCodeFlowSignInWithOAuthCridential);
}

QCoro::Task<> SsoSignInFlow::continueSsoAuthing(QString idToken)
{
    const std::weak_ptr<bool> alive = m_alive;
    m_actions.showBusy(translate(m_busyMessageKey));
    // The validation only confirms that the identity has an account; the sign-in uses the token itself.
    const auto confirmed = co_await authApi().validateOAuth(idToken);
    if (alive.expired()) {
        co_return;
    }
    // Without confirmation the attempt ends with the same error 205 as the implicit grant.
    if (!confirmed) {
        m_actions.dismissBusy();
        const AppError error { 205, translate(QStringLiteral("error_205_no_create_account_by_sso")) };
        co_await m_actions.showError(error);
        co_return;
    }
    auto result = AuthHandlerSignInResult::fail;
    try {
        result = co_await authHandler().signInWithUserToken(idToken);
    } catch (...) {
        result = AuthHandlerSignInResult::fail;
    }
    if (alive.expired()) {
        co_return;
    }
    co_await finishSignIn(result, CloudLoggerErrorType::ssoAuthingSignInWithUserToken);
}

QCoro::Task<> SsoSignInFlow::finishSignIn(AuthHandlerSignInResult result, CloudLoggerErrorType reportType)
{
    const std::weak_ptr<bool> alive = m_alive;
    auto& tasks = taskRepository();
    auto& auth = authHandler();
    auto logger = cloudLogger();
    const auto repositories = locateAllRepository();
    if (co_await openSignedInSession(result, *repositories, tasks)) {
        if (alive.expired()) {
            co_return;
        }
        m_actions.dismissBusy();
        // The home route carries no address.
        m_actions.replaceWith({ LoginDestination::home, {}, std::nullopt });
        co_return;
    }

    try {
        // The failure is logged before anything is discarded, and a logger that throws does not
        // stop the rest.
        co_await logger->addErrorLog(failureReport(result), reportType);
    } catch (...) {
        // The error below is what the user needs to see.
    }
    // The repositories are disposed and a successful sign-in is undone before the error is shown.
    co_await discardSignIn(result, *repositories, auth);
    if (alive.expired()) {
        co_return;
    }
    m_actions.dismissBusy();
    // Every failed outcome here, including userOrPasswordWrong and networkFailed, shows the
    // generic 203.
    co_await m_actions.showError(loginFailed());
}

} // namespace vandrel::screens
