#pragma once

#include "app/screens/login/login_page_actions.h"
#include "app/screens/login/sso_bridge_opener.h"
#include "app/services/model/check_idp_result.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace vandrel::services {
class AppConfig;
class AuthApi;
class AuthHandler;
class CloudLogger;
class SsoGuard;
class TaskRepository;
enum class AuthHandlerSignInResult;
enum class CloudLoggerErrorType;
} // namespace vandrel::services

namespace vandrel::screens {

// What the SSO and company-domain pages share: opening the single-sign-on screen for a lookup
// result, then signing in with what it returned (the implicit flow, the code flow, the China
// identity service), with the user's repositories and an emptied queue on success and an error
// report and code on failure. Reports never carry a token.
class SsoSignInFlow {
public:
    SsoSignInFlow(LoginPageActions& actions, SsoBridgeOpener& opener, QString busyMessageKey);
    ~SsoSignInFlow();

    // The opening step and the continuation of the result's grant type; a screen that ended
    // without a credential changes nothing.
    QCoro::Task<> run(services::CheckIdpResult idp);

    QCoro::Task<> continueSsoImplicit(QString idToken);
    QCoro::Task<> continueSsoCodeFlow(QString providerId, QString idToken, std::optional<QString> accessToken);
    QCoro::Task<> continueSsoAuthing(QString idToken);

    // "SignResult: " and the result as enum type and member, e.g. "SignResult: AuthHandlerSignInResult.fail".
    static QString failureReport(services::AuthHandlerSignInResult result);

private:
    QCoro::Task<> finishSignIn(services::AuthHandlerSignInResult result, services::CloudLoggerErrorType reportType);
    services::AppConfig& appConfig();
    services::SsoGuard& ssoGuard();
    services::AuthApi& authApi();
    services::AuthHandler& authHandler();
    services::TaskRepository& taskRepository();
    std::shared_ptr<services::CloudLogger> cloudLogger();

    LoginPageActions& m_actions;
    SsoBridgeOpener& m_opener;
    QString m_busyMessageKey;
    std::shared_ptr<services::AppConfig> m_appConfig;
    std::shared_ptr<services::SsoGuard> m_ssoGuard;
    std::shared_ptr<services::AuthApi> m_authApi;
    std::shared_ptr<services::AuthHandler> m_authHandler;
    std::shared_ptr<services::TaskRepository> m_taskRepository;
    std::shared_ptr<services::CloudLogger> m_cloudLogger;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vandrel::screens
