// The SSO login page's logic and the sign-in continuations below the widget.

#include "app/screens/login/login_sso_state.h"
#include "app/screens/login/sso_sign_in_flow.h"
#include "tests/app/plugins/sso_bridge/sso_flow_fakes.h"
#include "tests/support/await_task.h"

#include <QCoroTask>
#include <gtest/gtest.h>

using vandrel::test_support::awaitTask;

using namespace vandrel;
using screens::LoginDestination;
using services::AuthHandlerSignInResult;
using services::CheckIdpGrantType;
using services::CheckIdpResult;
using services::CloudLoggerErrorType;
using sso_tests::ScriptedOpener;
using sso_tests::SsoServices;
using test_support::RecordingLoginActions;

namespace {

// Distinct values, so the failure-report check can search the log message for them.
const QString kIdToken = QStringLiteral("id-token-secret");
const QString kAccessToken = QStringLiteral("access-token-secret");

// Code flow gets provider oidc.known, which SsoGuardFake supports, and no login URL. Every other
// grant gets provider idp-1 and a login URL, which the guard hands back for the screen request.
// ssoOnly fills the connection's SSO-only flag.
CheckIdpResult idpOf(CheckIdpGrantType type, bool ssoOnly = false)
{
    CheckIdpResult idp;
    idp.grantType = type;
    idp.providerId = type == CheckIdpGrantType::OAuthCodeFlow ? QStringLiteral("oidc.known") : QStringLiteral("idp-1");
    if (type != CheckIdpGrantType::OAuthCodeFlow) {
        idp.loginUrl = QStringLiteral("https://idp.example/login?state=s");
    }
    idp.ssoLoginOnly = ssoOnly;
    return idp;
}

// A successful screen result carrying both tokens and an empty third field.
app_plugins::SsoBridgeResult credentialResult()
{
    return app_plugins::SsoBridgeResult::success({ kIdToken, kAccessToken, std::nullopt });
}

// The error codes shown on the page, in the order they came.
QList<int> codesOf(const RecordingLoginActions& actions)
{
    QList<int> codes;
    for (const auto& error : actions.errors) {
        codes << error.code;
    }
    return codes;
}

// Each row scripts the validation answer and the sign-in result for one grant type, then checks
// the sign-in calls, the page errors and the failure report. For example, take the code-flow row
// with an empty token. Validation yields an empty string, so the expected call is the OAuth
// credential with the access token, id token and oidc.known. That sign-in fails, so the page shows
// 203 and one report of type ssoCodeFlowSignInWithOAuthCridential is expected.
TEST(SsoSignInFlow, EachGrantTypeSignsInItsWayAndReportsItsFailure)
{
    struct Case {
        const char* name;
        CheckIdpGrantType type;
        std::optional<QString> validation;
        AuthHandlerSignInResult signIn;
        QStringList calls;
        QList<int> errors;
        std::optional<CloudLoggerErrorType> report;
    };
    // The expected record of the OAuth-credential sign-in, in SsoAuthHandler's argument order.
    const QString oauthCall = QStringLiteral("oauth|%1|%2|oidc.known").arg(kAccessToken, kIdToken);
    // An empty optional and an empty string are different rows. For implicit and Authing, an empty
    // optional expects no sign-in call and error 205, while the implicit empty string still
    // expects a custom-token call with an empty token. Code flow signs in with the OAuth
    // credential in both cases and never expects 205.
    const Case cases[] = {
        { "implicit", CheckIdpGrantType::OAuthImplicit, QStringLiteral("ct"), AuthHandlerSignInResult::success,
            { QStringLiteral("custom|ct") }, {}, std::nullopt },
        { "implicit without an account", CheckIdpGrantType::OAuthImplicit, std::nullopt,
            AuthHandlerSignInResult::success, {}, { 205 }, std::nullopt },
        { "implicit with an empty custom token", CheckIdpGrantType::OAuthImplicit, QString(),
            AuthHandlerSignInResult::fail, { QStringLiteral("custom|") }, { 203 },
            CloudLoggerErrorType::ssoImplicitSignInWithCustomToken },
        { "code flow with a custom token", CheckIdpGrantType::OAuthCodeFlow, QStringLiteral("ct"),
            AuthHandlerSignInResult::networkFailed, { QStringLiteral("custom|ct") }, { 203 },
            CloudLoggerErrorType::ssoCodeFlowSignInWithCustomToken },
        { "code flow with an empty token", CheckIdpGrantType::OAuthCodeFlow, QString(), AuthHandlerSignInResult::fail,
            { oauthCall }, { 203 }, CloudLoggerErrorType::ssoCodeFlowSignInWithOAuthCridential },
        { "code flow without an answer never shows 205", CheckIdpGrantType::OAuthCodeFlow, std::nullopt,
            AuthHandlerSignInResult::success, { oauthCall }, {}, std::nullopt },
        { "China", CheckIdpGrantType::Authing, QString(), AuthHandlerSignInResult::success,
            { QStringLiteral("user|") + kIdToken }, {}, std::nullopt },
        { "China without an account", CheckIdpGrantType::Authing, std::nullopt, AuthHandlerSignInResult::success, {},
            { 205 }, std::nullopt },
        { "China refused", CheckIdpGrantType::Authing, QStringLiteral("confirmed"), AuthHandlerSignInResult::fail,
            { QStringLiteral("user|") + kIdToken }, { 203 }, CloudLoggerErrorType::ssoAuthingSignInWithUserToken },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Authing rows run under the ChinaDev flavor and the rest under GlobalDev.
        SsoServices services(
            c.type == CheckIdpGrantType::Authing ? QStringLiteral("ChinaDev") : QStringLiteral("GlobalDev"));
        services.ssoApi->validation = c.validation;
        services.ssoAuth->signInResult = c.signIn;
        RecordingLoginActions actions;
        ScriptedOpener opener;
        // The screen returns credentials in every row, so each row reaches the validation step.
        opener.answer = credentialResult();
        screens::LoginSsoState state(actions, opener, QStringLiteral("a@b.c"), idpOf(c.type));
        awaitTask(state.loginSsoPress(), "loginSsoPress");

        EXPECT_EQ(services.ssoAuth->calls, c.calls);
        EXPECT_EQ(codesOf(actions), c.errors);
        // Home counts only when it is the last route. It must be reached exactly when no error was
        // shown.
        const bool home = !actions.routes.isEmpty() && actions.routes.last().destination == LoginDestination::home;
        EXPECT_EQ(home, c.errors.isEmpty());
        // The page enters and leaves its busy state once, whether the row succeeds or fails.
        EXPECT_EQ(actions.events.count(QStringLiteral("busy")), 1);
        EXPECT_EQ(actions.events.count(QStringLiteral("idle")), 1);
        // The ASSERT ends the row before front() could be read on an empty list.
        ASSERT_EQ(services.logger->reports.size(), c.report ? 1u : 0u);
        if (c.report) {
            const auto& [message, type] = services.logger->reports.front();
            EXPECT_EQ(type, *c.report);
            // The message names the sign-in result and must not carry either token or the custom
            // token ct.
            EXPECT_TRUE(message.startsWith(QStringLiteral("SignResult: AuthHandlerSignInResult.")));
            for (const QString& secret : { kIdToken, kAccessToken, QStringLiteral("ct") }) {
                EXPECT_FALSE(message.contains(secret)) << message.toStdString();
            }
            // The repositories are released; a signed-out session stays as the sign-in left it.
            EXPECT_TRUE(services.journal->calls.contains(QStringLiteral("profile.dispose")));
        }
        // A row that reached home must have initialized the profile repositories.
        if (home) {
            EXPECT_TRUE(services.journal->calls.contains(QStringLiteral("profile.initialize")));
        }
    }
}

// Both grants are pressed on one opener, so request 0 is the code flow and request 1 the implicit
// flow. The code flow carries the guard's fixed issuer, client id and secret, and the implicit
// flow carries idpOf's login URL. isDev follows the flavor: true for GlobalDev and false for
// GlobalProd.
TEST(SsoSignInFlow, OpensTheScreenForTheGrantTypeWithTheEnvironmentFlag)
{
    for (const char* flavor : { "GlobalDev", "GlobalProd" }) {
        SCOPED_TRACE(flavor);
        SsoServices services(QString::fromLatin1(flavor));
        RecordingLoginActions actions;
        // No answer is scripted, so each screen ends with an empty result.
        ScriptedOpener opener;
        screens::LoginSsoState code(actions, opener, QStringLiteral("a@b.c"), idpOf(CheckIdpGrantType::OAuthCodeFlow));
        awaitTask(code.loginSsoPress(), "loginSsoPress");
        screens::LoginSsoState implicit(
            actions, opener, QStringLiteral("a@b.c"), idpOf(CheckIdpGrantType::OAuthImplicit));
        awaitTask(implicit.loginSsoPress(), "loginSsoPress");
        ASSERT_EQ(opener.requests.size(), 2u);
        const bool dev = QLatin1String(flavor) == QLatin1String("GlobalDev");
        ASSERT_TRUE(opener.requests[0].provider);
        EXPECT_EQ(opener.requests[0].provider->issuer, QStringLiteral("https://idp.example"));
        EXPECT_EQ(opener.requests[0].provider->clientId, QStringLiteral("client-1"));
        EXPECT_EQ(opener.requests[0].provider->clientSecret, QStringLiteral("secret-1"));
        EXPECT_EQ(opener.requests[0].isDev, dev);
        EXPECT_EQ(opener.requests[1].loginUrl, QStringLiteral("https://idp.example/login?state=s"));
        EXPECT_EQ(opener.requests[1].isDev, dev);
        // A screen that ended without a credential leaves the page as it was.
        EXPECT_TRUE(actions.events.isEmpty());
        EXPECT_TRUE(services.ssoApi->validations.isEmpty());
    }
}

// An SSO-only organisation opens the screen on entry and hides the password option; a regular one
// does the reverse. Both states share one recorder and their construction adds no route, so the
// two routes checked come from the password press and the back key.
TEST(LoginSsoState, SsoOnlyHidesThePasswordWayAndBackKeepsTheAddress)
{
    SsoServices services;
    RecordingLoginActions actions;
    ScriptedOpener opener;
    screens::LoginSsoState only(
        actions, opener, QStringLiteral("a@b.c"), idpOf(CheckIdpGrantType::OAuthImplicit, true));
    EXPECT_TRUE(only.opensOnEntry());
    EXPECT_FALSE(only.showsPasswordLogin());
    screens::LoginSsoState open(actions, opener, QStringLiteral("a@b.c"), idpOf(CheckIdpGrantType::OAuthImplicit));
    EXPECT_FALSE(open.opensOnEntry());
    EXPECT_TRUE(open.showsPasswordLogin());

    open.loginPasswordPress();
    // The back key returns false and routes to the email page with the address kept.
    EXPECT_FALSE(open.onBackKey());
    ASSERT_EQ(actions.routes.size(), 2);
    EXPECT_EQ(actions.routes[0].destination, LoginDestination::passwordPage);
    EXPECT_EQ(actions.routes[1].destination, LoginDestination::emailPage);
    EXPECT_EQ(actions.routes[1].email, QStringLiteral("a@b.c"));
}

// Nothing of the session stays, whether or not the failure could be reported.
TEST(SsoSignInFlow, RepositoriesThatFailAfterASignInEndSignedOutWithError203)
{
    // In each pass the profile fails to load after a successful sign-in, and the logger is either
    // reachable or not. One report is counted either way because the logger stores it before
    // throwing. The session must also be disposed and signed out once, and the state must no
    // longer be running.
    for (const bool loggerUnreachable : { false, true }) {
        SCOPED_TRACE(loggerUnreachable ? "the failure report cannot be sent" : "the failure is reported");
        SsoServices services;
        services.journal->profileLoads = false;
        services.logger->unreachable = loggerUnreachable;
        RecordingLoginActions actions;
        ScriptedOpener opener;
        opener.answer = credentialResult();
        screens::LoginSsoState state(actions, opener, QStringLiteral("a@b.c"), idpOf(CheckIdpGrantType::OAuthImplicit));
        awaitTask(state.loginSsoPress(), "loginSsoPress");
        EXPECT_EQ(codesOf(actions), QList<int> { 203 });
        EXPECT_EQ(services.logger->reports.size(), 1u);
        EXPECT_TRUE(services.journal->calls.contains(QStringLiteral("profile.dispose")));
        EXPECT_EQ(services.ssoAuth->signOutCount, 1);
        EXPECT_FALSE(state.isRunning());
    }
}

} // namespace
