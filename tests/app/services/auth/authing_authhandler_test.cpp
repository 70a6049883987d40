// The China sign-in session against localcloud's Authing v2 authentication API.
#include "app/services/auth/authing_authhandler.h"
#include "app/services/config/app_config.h"
#include "app/services/config/flavor_configuration.h"
#include "app/services/utility/unsupported_operation_error.h"
#include "platform/cloud/jwt_payload.h"
#include "tests/support/await_task.h"
#include "tests/support/fakes/fake_local_storage.h"
#include "tests/support/localcloud_process.h"
#include "tests/support/peers/message_capture.h"
#include "tests/support/peers/node_peer.h"

#include <QCoroTask>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>

using vandrel::test_support::awaitTask;

using namespace vandrel;
using services::AppConfig;
using services::AuthHandlerSignInResult;
using services::AuthingAuthhandler;
using services::SessionAuthHandler;
using test_support::FakeLocalStorage;
using test_support::LocalcloudProcess;

namespace {

// Every test in the suite shares one LocalcloudProcess. It is created once in SetUpTestSuite and
// deleted in TearDownTestSuite, so cloud() is valid only between those two calls.
class AuthingAuthhandlerTest : public testing::Test {
protected:
    static void SetUpTestSuite() { s_cloud = new LocalcloudProcess(); }
    static void TearDownTestSuite()
    {
        delete s_cloud;
        s_cloud = nullptr;
    }
    // Resetting before each test means a test sees the cloud's reset state, not whatever an
    // earlier test's sign-ins and sign-outs left there.
    void SetUp() override { s_cloud->reset(); }

    static LocalcloudProcess& cloud() { return *s_cloud; }

    // ChinaDev aimed at this localcloud; replace swaps a piece of its text first.
    static std::shared_ptr<AppConfig> config(const QString& from = {}, const QString& to = {})
    {
        QFile file(cloud().flavorConfigPath(QStringLiteral("ChinaDev")));
        file.open(QIODevice::ReadOnly);
        QString text = QString::fromUtf8(file.readAll());
        if (!from.isEmpty()) {
            text.replace(from, to);
        }
        auto config = std::make_shared<AppConfig>(QStringLiteral("ChinaDev"));
        config->setConfiguration(services::FlavorConfiguration::fromText(text.toUtf8(), QStringLiteral("test")));
        return config;
    }

    // One handler's lifetime, which stands for one process start. Passing an existing store lets a
    // second Run start over the values an earlier Run saved.
    struct Run {
        // `store` is declared before `handler`, and members are built in declaration order, so
        // `store` is already set when it is passed to the handler.
        explicit Run(std::shared_ptr<AppConfig> config, std::shared_ptr<FakeLocalStorage> sharedStore = {})
            : store(sharedStore ? std::move(sharedStore) : std::make_shared<FakeLocalStorage>())
            , handler(std::make_shared<AuthingAuthhandler>(std::move(config), store))
        {
            // The listener records every notification in order, which the tests compare against
            // sequences such as {true} or {true, true}. It captures `this`, so a Run must stay
            // where it is while its handler lives.
            handler->addListener([this](bool signedIn) { heard.push_back(signedIn); });
            // The constructor awaits initialize, so a session restored from the store is already
            // visible before the test's first call.
            awaitTask(handler->initialize(), "initialize");
        }
        std::shared_ptr<FakeLocalStorage> store;
        std::shared_ptr<AuthingAuthhandler> handler;
        std::vector<bool> heard;
    };

    static LocalcloudProcess* s_cloud;
};

LocalcloudProcess* AuthingAuthhandlerTest::s_cloud = nullptr;

TEST_F(AuthingAuthhandlerTest, PasswordSignInMapsEveryAnswer)
{
    const auto editor = cloud().editor();
    struct Case {
        const char* name;
        QString email;
        QString password;
        AuthHandlerSignInResult expected;
    };
    const std::vector<Case> cases = {
        { "right password", editor.email, editor.password, AuthHandlerSignInResult::success },
        { "wrong password (code 2333)", editor.email, QStringLiteral("not it"),
            AuthHandlerSignInResult::userOrPasswordWrong },
        { "unknown user (code 2333)", QStringLiteral("nobody@localcloud.test"), editor.password,
            AuthHandlerSignInResult::userOrPasswordWrong },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own Run and an empty store, so one case's session cannot affect the
        // next case.
        Run run(config());
        EXPECT_EQ(awaitTask(run.handler->signInWithEmailAndPassword(c.email, c.password), "signInWithEmailAndPassword"),
            c.expected);
        // Only a success may notify listeners, and then exactly once with true. A failure must
        // leave both `heard` and the store empty.
        const bool success = c.expected == AuthHandlerSignInResult::success;
        EXPECT_EQ(run.handler->isSignedIn(), success);
        EXPECT_EQ(run.heard, success ? std::vector<bool> { true } : std::vector<bool> {});
        if (success) {
            EXPECT_EQ(run.handler->getId(), QStringLiteral("user-editor"));
            const auto claims = platform::cloud::JwtPayload::decode(*run.handler->getIdToken());
            EXPECT_EQ(run.handler->getIdTokenExpirationTime(), claims.expiry());
            // The token saved under kTokenKey must be the same text the handler holds in memory.
            EXPECT_EQ(run.store->m_values.value(SessionAuthHandler::kTokenKey), *run.handler->getIdToken());
        } else {
            EXPECT_TRUE(run.store->m_values.isEmpty());
        }
    }
    // The password went out RSA-encrypted, never in the clear.
    const auto logins = cloud().receivedRequests(QStringLiteral("/authing/api/v2/login"));
    // There is one login request per case, three in all.
    ASSERT_EQ(logins.size(), 3u);
    for (const auto& login : logins) {
        // Each request body is searched for the editor's password text; a hit means the password
        // was sent in plain text.
        EXPECT_EQ(login["body"].get<std::string>().find(editor.password.toStdString()), std::string::npos);
    }
}

TEST_F(AuthingAuthhandlerTest, UnreachableServiceIsANetworkFailure)
{
    // Uses a port from freeLoopbackPort, where the test expects no listener.
    const QString closed = QStringLiteral("127.0.0.1:%1/authing").arg(identity_tests::freeLoopbackPort());
    // Only the authing endpoint in the config is redirected. The user token below is still issued
    // by the live cloud, so the one thing that differs is whether the service can be reached.
    Run run(config(QStringLiteral("127.0.0.1:%1/authing").arg(cloud().port()), closed));
    EXPECT_EQ(awaitTask(run.handler->signInWithEmailAndPassword(cloud().editor().email, cloud().editor().password),
                  "signInWithEmailAndPassword"),
        AuthHandlerSignInResult::networkFailed);
    EXPECT_EQ(awaitTask(run.handler->signInWithUserToken(
                            cloud().issueToken(cloud().editor().email, QStringLiteral("authing"))),
                  "signInWithUserToken"),
        AuthHandlerSignInResult::networkFailed);
    EXPECT_FALSE(run.handler->isSignedIn());
    // A network failure must leave the store as empty as it was before.
    EXPECT_TRUE(run.store->m_values.isEmpty());
}

TEST_F(AuthingAuthhandlerTest, RefreshTellsAnUnreachableServiceFromARefusal)
{
    auto store = std::make_shared<FakeLocalStorage>();
    {
        // The scope ends `first`, but its session stays in the shared store for the later Runs.
        Run first(config(), store);
        ASSERT_EQ(
            awaitTask(first.handler->signInWithEmailAndPassword(cloud().editor().email, cloud().editor().password),
                "signInWithEmailAndPassword"),
            AuthHandlerSignInResult::success);
    }
    const QString closed = QStringLiteral("127.0.0.1:%1/authing").arg(identity_tests::freeLoopbackPort());
    Run offline(config(QStringLiteral("127.0.0.1:%1/authing").arg(cloud().port()), closed), store);
    // The session is restored from the store without any network call, so the handler counts as
    // signed in even though its endpoint is closed.
    ASSERT_TRUE(offline.handler->isSignedIn());
    EXPECT_EQ(awaitTask(offline.handler->refreshSession(), "refreshSession"), services::AuthRefreshResult::unreachable);
    // An unreachable service during refreshSession keeps the session instead of ending it.
    EXPECT_TRUE(offline.handler->isSignedIn());

    // A token the service no longer renews is a refusal.
    store->m_values[QString::fromLatin1(SessionAuthHandler::kTokenKey)]
        = cloud().issueToken(cloud().editor().email, QStringLiteral("authing"), -60);
    // This Run has a reachable service but starts from the overwritten token, so the refresh gets
    // an answer and that answer is a refusal.
    Run refused(config(), store);
    ASSERT_TRUE(refused.handler->isSignedIn());
    EXPECT_EQ(awaitTask(refused.handler->refreshSession(), "refreshSession"), services::AuthRefreshResult::rejected);
}

TEST_F(AuthingAuthhandlerTest, UserTokenSignInTakesTheIdFromTheDataClaim)
{
    Run run(config());
    const QString userToken = cloud().issueToken(cloud().editor().email, QStringLiteral("authing"));
    ASSERT_EQ(awaitTask(run.handler->signInWithUserToken(userToken), "signInWithUserToken"),
        AuthHandlerSignInResult::success);
    EXPECT_EQ(run.handler->getId(), QStringLiteral("user-editor"));
    const auto claims = platform::cloud::JwtPayload::decode(*run.handler->getIdToken());
    // The user id comes from the "data"."id" claim of the token the handler now holds, which
    // matches the id getId() returned.
    EXPECT_EQ(QString::fromStdString(claims.claims()["data"]["id"].get<std::string>()), QStringLiteral("user-editor"));

    Run refused(config());
    // Text that is not a token gives fail, not networkFailed.
    EXPECT_EQ(awaitTask(refused.handler->signInWithUserToken(QStringLiteral("not.a.token")), "signInWithUserToken"),
        AuthHandlerSignInResult::fail);
    EXPECT_FALSE(refused.handler->isSignedIn());
}

TEST_F(AuthingAuthhandlerTest, GlobalOnlySignInsFailWithoutTouchingTheSession)
{
    Run run(config());
    ASSERT_EQ(awaitTask(run.handler->signInWithEmailAndPassword(cloud().editor().email, cloud().editor().password),
                  "signInWithEmailAndPassword"),
        AuthHandlerSignInResult::success);
    const auto storedBefore = run.store->m_values;
    const auto tokenBefore = run.handler->getIdToken();
    // The request log is cleared after the successful sign-in, so the empty log checked at the end
    // shows that neither global-only call sent anything.
    cloud().clearRequests();
    // Each sign-in is wrapped in a lambda so that its task is created only inside the loop.
    const std::vector<std::function<QCoro::Task<AuthHandlerSignInResult>()>> globalOnly = {
        [&] {
            return run.handler->signInWithCustomToken(
                cloud().issueToken(cloud().viewer().email, QStringLiteral("custom")));
        },
        [&] {
            return run.handler->signInWithOAuthCridential(
                QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("oidc.x"));
        },
    };
    for (const auto& signIn : globalOnly) {
        EXPECT_EQ(awaitTask(signIn(), "signIn"), AuthHandlerSignInResult::fail);
    }
    EXPECT_TRUE(run.handler->isSignedIn());
    EXPECT_EQ(run.handler->getIdToken(), tokenBefore);
    EXPECT_EQ(run.store->m_values, storedBefore);
    // The only notification is the one from the earlier sign-in; the failed calls add none.
    EXPECT_EQ(run.heard, std::vector<bool> { true });
    EXPECT_TRUE(cloud().receivedRequests(QStringLiteral("/authing")).empty());
}

TEST_F(AuthingAuthhandlerTest, RestoredSessionRefreshesAndSignsOutAtTheService)
{
    auto store = std::make_shared<FakeLocalStorage>();
    {
        Run first(config(), store);
        ASSERT_EQ(
            awaitTask(first.handler->signInWithEmailAndPassword(cloud().editor().email, cloud().editor().password),
                "signInWithEmailAndPassword"),
            AuthHandlerSignInResult::success);
    }
    Run second(config(), store);
    ASSERT_TRUE(second.handler->isSignedIn());
    // The log is cleared after the restoring Run starts, so the count below covers only the
    // refresh.
    cloud().clearRequests();
    // After a restart the client knows no user; the restored token is the one renewed.
    EXPECT_TRUE(awaitTask(second.handler->refreshAuth(), "refreshAuth"));
    // One true comes from initialize restoring the session and one from the refresh.
    EXPECT_EQ(second.heard, (std::vector<bool> { true, true }));
    EXPECT_EQ(store->m_values.value(SessionAuthHandler::kTokenKey), *second.handler->getIdToken());
    // The renewed token replaces the saved one, and exactly one refresh-token request reached the
    // cloud.
    EXPECT_EQ(cloud().receivedRequests(QStringLiteral("/authing/api/v2/users/refresh-token")).size(), 1u);

    const QString lastToken = *second.handler->getIdToken();
    awaitTask(second.handler->signOut(), "signOut");
    EXPECT_FALSE(second.handler->isSignedIn());
    // Once signed out, refreshAuth has no session to renew and returns false.
    EXPECT_FALSE(awaitTask(second.handler->refreshAuth(), "refreshAuth"));
    EXPECT_EQ(cloud().receivedRequests(QStringLiteral("/authing/api/v2/logout")).size(), 1u);
    EXPECT_EQ(store->m_values.value(SessionAuthHandler::kIsSignedInKey), false);
    // Signing out stores false under kIsSignedInKey but leaves the last token under kTokenKey.
    EXPECT_EQ(store->m_values.value(SessionAuthHandler::kTokenKey), lastToken);
}

TEST_F(AuthingAuthhandlerTest, NoCredentialReachesAnyMessage)
{
    // The capture is created before the Run, so it sees every message from initialize to sign-out.
    identity_tests::MessageCapture capture;
    Run run(config());
    const auto editor = cloud().editor();
    awaitTask(run.handler->signInWithEmailAndPassword(editor.email, QStringLiteral("wrong-one")),
        "signInWithEmailAndPassword");
    awaitTask(run.handler->signInWithEmailAndPassword(editor.email, editor.password), "signInWithEmailAndPassword");
    awaitTask(run.handler->refreshAuth(), "refreshAuth");
    const QString token = *run.handler->getIdToken();
    awaitTask(run.handler->signOut(), "signOut");
    // Neither password, right or wrong, nor the final token may appear in any captured message.
    for (const auto& secret : { editor.password, QStringLiteral("wrong-one"), token }) {
        EXPECT_FALSE(capture.contains(secret));
    }
}

TEST(AuthingAuthhandlerRegion, OnlyForChina)
{
    auto global = std::make_shared<AppConfig>(QStringLiteral("GlobalDev"));
    try {
        // Building a handler from a GlobalDev config must throw. If it does not, the FAIL line
        // marks the test failed.
        AuthingAuthhandler handler(global, std::make_shared<FakeLocalStorage>());
        FAIL() << "constructed outside China";
    } catch (const services::UnsupportedOperationError& error) {
        EXPECT_STREQ(error.what(), "Authing client is only for China");
    }
}

} // namespace
