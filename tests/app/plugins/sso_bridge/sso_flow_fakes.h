/*
 * Test doubles for the single-sign-on sign-in flow: a scripted admin API, an auth handler, a
 * provider table, a cloud logger and a screen opener. The recording doubles note each call in a
 * public list before they answer or throw, so a test can compare the calls once the flow has run.
 * Tests set the public fields before the flow starts. SsoServices builds on the shared sign-in
 * fakes and registers four of these doubles as locator singletons. The opener is not registered;
 * tests hand it straight to the page state.
 */
#pragma once

#include "app/screens/login/sso_bridge_opener.h"
#include "app/services/logger/cloud_logger.h"
#include "tests/support/signin_services.h"

#include <QStringList>

#include <stdexcept>
#include <vector>

namespace vandrel::sso_tests {

// The admin host's lookup by domain and the OAuth validation, as the test scripts them.
class SsoAuthApi : public test_support::FakeAuthApi {
public:
    // Records the hostname even when it then throws the admin API exception, so a test can see
    // that the lookup was attempted. Otherwise it returns the scripted result, which is empty by
    // default.
    QCoro::Task<std::optional<services::CheckIdpResult>> checkIdpByDomain(QString hostname) override
    {
        domains << hostname;
        if (domainThrows) {
            throw services::VandrelApiException(services::VandrelApi::admin);
        }
        co_return domainIdp;
    }
    QCoro::Task<std::optional<QString>> validateOAuth(QString idToken, std::optional<QString> accessToken) override
    {
        validations << idToken + QLatin1Char('|') + accessToken.value_or(QStringLiteral("<none>"));
        co_return validation;
    }

    QStringList domains;
    bool domainThrows = false;
    std::optional<services::CheckIdpResult> domainIdp;
    QStringList validations;
    std::optional<QString> validation = QStringLiteral("custom-token-1");
};

// Records each sign-in call with its arguments.
class SsoAuthHandler : public test_support::ScriptedAuthHandler {
public:
    // Each sign-in variant goes through record with a prefix that names it, so calls reads as, for
    // example, custom|ct or user|token.
    QCoro::Task<services::AuthHandlerSignInResult> signInWithCustomToken(QString token) override
    {
        return record(QStringLiteral("custom|") + token);
    }
    QCoro::Task<services::AuthHandlerSignInResult> signInWithOAuthCridential(
        QString accessToken, QString idToken, QString providerId) override
    {
        // The recorded order is access token, then id token, then provider id, matching the
        // parameter order.
        return record(QStringLiteral("oauth|%1|%2|%3").arg(accessToken, idToken, providerId));
    }
    QCoro::Task<services::AuthHandlerSignInResult> signInWithUserToken(QString userToken) override
    {
        return record(QStringLiteral("user|") + userToken);
    }

    QStringList calls;

private:
    // Notes the call and sets signedIn only when the scripted result is success. It then returns
    // that result. signInResult and signedIn belong to the base class.
    QCoro::Task<services::AuthHandlerSignInResult> record(QString call)
    {
        calls << call;
        signedIn = signInResult == services::AuthHandlerSignInResult::success;
        co_return signInResult;
    }
};

// The provider table's answers for any code-flow result.
class SsoGuardFake : public services::SsoGuard {
public:
    // Every grant other than code flow counts as supported. A code flow is supported only for the
    // provider id oidc.known.
    bool isSupported(const services::CheckIdpResult& result) const override
    {
        return result.grantType != services::CheckIdpGrantType::OAuthCodeFlow
            || result.providerId == QLatin1String("oidc.known");
    }
    // Fixed client details whatever the result, so a test can match them in the opener's request.
    QString getClientId(const services::CheckIdpResult&) const override { return QStringLiteral("client-1"); }
    QString getIssuer(const services::CheckIdpResult&) const override { return QStringLiteral("https://idp.example"); }
    QString getClientSecret(const services::CheckIdpResult&) const override { return QStringLiteral("secret-1"); }
    QString getLoginUrl(const services::CheckIdpResult& result) const override
    {
        // An absent login URL becomes an empty string.
        return result.loginUrl.value_or(QString());
    }
};

// Collects each error report together with its type.
class RecordingCloudLogger : public services::CloudLogger {
public:
    QCoro::Task<std::optional<bool>> addErrorLog(
        std::optional<QString> message, services::CloudLoggerErrorType type) override
    {
        // The report is stored before the optional throw, so a test counts one report whether or
        // not the service is reachable.
        reports.emplace_back(message.value_or(QString()), type);
        if (unreachable) {
            throw std::runtime_error("the log service cannot be reached");
        }
        co_return true;
    }

    std::vector<std::pair<QString, services::CloudLoggerErrorType>> reports;
    bool unreachable = false;
};

// Answers the single-sign-on screen with what the test gives, and keeps what it was asked for.
class ScriptedOpener : public screens::SsoBridgeOpener {
public:
    // Stores the request and hands back the scripted answer. With no answer set it returns an
    // empty optional.
    QCoro::Task<std::optional<app_plugins::SsoBridgeResult>> openSsoBridge(
        app_plugins::SsoBridgeRequest request) override
    {
        requests.push_back(request);
        co_return answer;
    }

    std::vector<app_plugins::SsoBridgeRequest> requests;
    std::optional<app_plugins::SsoBridgeResult> answer;
};

// The sign-in screens' fakes with the single-sign-on ones in their place.
struct SsoServices : test_support::SigninServices {
    // The default flavor is GlobalDev. Members are initialized after the base constructor and
    // before this body, so all four fakes exist when they are registered.
    explicit SsoServices(const QString& flavor = QStringLiteral("GlobalDev"))
        : SigninServices(flavor)
    {
        auto& locator = services::ServiceLocator::instance();
        locator.registerSingleton<services::AuthApi>(ssoApi);
        locator.registerSingleton<services::AuthHandler>(ssoAuth);
        locator.registerSingleton<services::SsoGuard>(guard);
        locator.registerSingleton<services::CloudLogger>(logger);
    }

    std::shared_ptr<SsoAuthApi> ssoApi = std::make_shared<SsoAuthApi>();
    std::shared_ptr<SsoAuthHandler> ssoAuth = std::make_shared<SsoAuthHandler>();
    std::shared_ptr<SsoGuardFake> guard = std::make_shared<SsoGuardFake>();
    std::shared_ptr<RecordingCloudLogger> logger = std::make_shared<RecordingCloudLogger>();
};

} // namespace vandrel::sso_tests
