// The Global sign-in session against real peers of the cloud platform's authentication protocol.
#include "app/services/auth/firebase_authhandler.h"
#include "platform/cloud/firebase_app.h"
#include "platform/cloud/firebase_auth.h"
#include "platform/cloud/jwt_payload.h"
#include "tests/identity/auth_emulator.h"
#include "tests/identity/message_capture.h"
#include "tests/support/fake_local_storage.h"

#include <QCoroTask>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vandrel;
using services::AuthHandlerSignInResult;
using services::FirebaseAuthhandler;
using services::SessionAuthHandler;
using test_support::FakeLocalStorage;

namespace {

// The password for every account the tests create. It is also one of the secrets the message test
// checks for.
constexpr auto kPassword = "correct horse 7";

// One peer that speaks the authentication protocol, with the test-side calls that prepare accounts.
class IdentityPeer {
public:
    // The host is where the platform app is pointed. The token helpers mint credentials the peer
    // accepts.
    virtual ~IdentityPeer() = default;
    virtual QString host() const = 0;
    virtual QString createUser(const QString& email, const QString& password) = 0;
    virtual void reset() = 0;
    virtual QString customToken(const QString& uid) = 0;
    virtual QString openIdToken(const QString& subject, const QString& email) = 0;
};

// Forwards each call to the authentication emulator; the two token helpers are static on it.
class EmulatorPeer : public IdentityPeer {
public:
    bool start() { return m_emulator.start(); }
    QString host() const override { return m_emulator.host(); }
    QString createUser(const QString& email, const QString& password) override
    {
        return m_emulator.createUser(email, password);
    }
    void reset() override { m_emulator.deleteAllUsers(); }
    QString customToken(const QString& uid) override { return identity_tests::AuthEmulator::customToken(uid); }
    QString openIdToken(const QString& subject, const QString& email) override
    {
        return identity_tests::AuthEmulator::openIdToken(subject, email);
    }

private:
    identity_tests::AuthEmulator m_emulator;
};

// The project ID is the emulator's own. The emulator host sends every platform request to the
// local peer.
platform::cloud::FirebaseOptions optionsFor(const QString& emulatorHost)
{
    platform::cloud::FirebaseOptions options;
    options.apiKey = QStringLiteral("test-api-key");
    options.projectId = QString::fromLatin1(identity_tests::AuthEmulator::kProjectId);
    options.storageBucket = QStringLiteral("demo-vandrel-tests.appspot.com");
    options.emulatorHost = emulatorHost;
    return options;
}

// A process start: a fresh platform app over the same local store.
struct AppRun {
    // Uses a fresh store unless one is shared. The listener is added before initialize, so a
    // session restored from the store is recorded in heard. Initialization is awaited before the
    // constructor returns.
    explicit AppRun(const QString& host, std::shared_ptr<FakeLocalStorage> sharedStore = {})
        : store(sharedStore ? std::move(sharedStore) : std::make_shared<FakeLocalStorage>())
        , app(std::make_shared<platform::cloud::FirebaseApp>(optionsFor(host)))
        , handler(std::make_shared<FirebaseAuthhandler>(store, app))
    {
        // Records each signed-in change in the order it arrives.
        handler->addListener([this](bool signedIn) { heard.push_back(signedIn); });
        QCoro::waitFor(handler->initialize());
    }

    std::shared_ptr<FakeLocalStorage> store;
    std::shared_ptr<platform::cloud::FirebaseApp> app;
    std::shared_ptr<FirebaseAuthhandler> handler;
    std::vector<bool> heard;
};

class FirebaseAuthhandlerTest : public testing::Test {
protected:
    // The emulator starts once for the whole suite. Its result is kept, and every test's SetUp
    // asserts it.
    static void SetUpTestSuite()
    {
        s_emulator = std::make_unique<EmulatorPeer>();
        s_started = s_emulator->start();
    }
    static void TearDownTestSuite() { s_emulator.reset(); }

    // Every test starts from an emulator holding only the editor account, and m_uid is that
    // account's ID.
    void SetUp() override
    {
        ASSERT_TRUE(s_started) << "the authentication emulator did not start";
        peer().reset();
        m_uid = peer().createUser(QStringLiteral("editor@vandrel.test"), QString::fromLatin1(kPassword));
    }

    IdentityPeer& peer() { return *s_emulator; }

    static std::unique_ptr<EmulatorPeer> s_emulator;
    static bool s_started;
    QString m_uid;
};

std::unique_ptr<EmulatorPeer> FirebaseAuthhandlerTest::s_emulator;
bool FirebaseAuthhandlerTest::s_started = false;

TEST_F(FirebaseAuthhandlerTest, PasswordSignInMapsEveryAnswer)
{
    struct Case {
        const char* name;
        QString email;
        QString password;
        AuthHandlerSignInResult expected;
    };
    // A wrong password and an unknown user both map to userOrPasswordWrong.
    const std::vector<Case> cases = {
        {"right password", QStringLiteral("editor@vandrel.test"), QString::fromLatin1(kPassword),
         AuthHandlerSignInResult::success},
        {"wrong password", QStringLiteral("editor@vandrel.test"), QStringLiteral("not it"),
         AuthHandlerSignInResult::userOrPasswordWrong},
        {"unknown user", QStringLiteral("nobody@vandrel.test"), QString::fromLatin1(kPassword),
         AuthHandlerSignInResult::userOrPasswordWrong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh run per case, so no session carries over from the previous case.
        AppRun run(peer().host());
        const auto result = QCoro::waitFor(run.handler->signInWithEmailAndPassword(c.email, c.password));
        EXPECT_EQ(result, c.expected);
        if (c.expected == AuthHandlerSignInResult::success) {
            EXPECT_TRUE(run.handler->isSignedIn());
            EXPECT_EQ(run.handler->getId(), m_uid);
            const auto token = run.handler->getIdToken();
            ASSERT_TRUE(token);
            // The token's user_id claim must match the account. The handler's expiry must equal
            // the token's own expiry and lie in the future.
            const auto claims = platform::cloud::JwtPayload::decode(*token);
            EXPECT_EQ(claims.text("user_id"), m_uid);
            EXPECT_EQ(run.handler->getIdTokenExpirationTime(), claims.expiry());
            EXPECT_GT(*run.handler->getIdTokenExpirationTime(), QDateTime::currentDateTimeUtc());
            EXPECT_EQ(run.heard, std::vector<bool>{true});
            // A successful sign-in writes the signed-in flag, the ID and the token under the
            // session keys.
            EXPECT_EQ(run.store->m_values.value(SessionAuthHandler::kIsSignedInKey), true);
            EXPECT_EQ(run.store->m_values.value(SessionAuthHandler::kIdKey), m_uid);
            EXPECT_EQ(run.store->m_values.value(SessionAuthHandler::kTokenKey), *token);
            EXPECT_TRUE(run.handler->getDebugInfo().contains(QStringLiteral("user_id: ") + m_uid));
            // The debug text names the user but never contains the token.
            EXPECT_FALSE(run.handler->getDebugInfo().contains(*token));
        } else {
            EXPECT_FALSE(run.handler->isSignedIn());
            EXPECT_FALSE(run.handler->getIdToken());
            // A failed sign-in is not reported to the listener and writes no signed-in flag.
            EXPECT_TRUE(run.heard.empty());
            EXPECT_FALSE(run.store->m_values.contains(SessionAuthHandler::kIsSignedInKey));
        }
    }
}

TEST_F(FirebaseAuthhandlerTest, CustomTokenAndOpenIdCredentialSignIn)
{
    struct Case {
        const char* name;
        std::function<QCoro::Task<AuthHandlerSignInResult>(FirebaseAuthhandler&)> signIn;
        AuthHandlerSignInResult expected;
        QString expectedId;
    };
    // The emulator helpers mint both tokens: a custom token for custom-user-1 and an OpenID token
    // for the subject sso-subject-9.
    const QString customToken = peer().customToken(QStringLiteral("custom-user-1"));
    const QString openIdToken = peer().openIdToken(QStringLiteral("sso-subject-9"), QStringLiteral("sso@idp.test"));
    // The OpenID case leaves expectedId empty, so only a non-empty ID is checked. The user-token
    // path must fail even when given a valid custom token.
    const std::vector<Case> cases = {
        {"custom token",
         [&](FirebaseAuthhandler& h) { return h.signInWithCustomToken(customToken); },
         AuthHandlerSignInResult::success, QStringLiteral("custom-user-1")},
        {"custom token that is no token",
         [](FirebaseAuthhandler& h) { return h.signInWithCustomToken(QStringLiteral("garbage")); },
         AuthHandlerSignInResult::fail, {}},
        {"OpenID credential",
         [&](FirebaseAuthhandler& h) {
             return h.signInWithOAuthCridential(QStringLiteral("access-1"), openIdToken,
                                                QStringLiteral("oidc.vandrel-test"));
         },
         AuthHandlerSignInResult::success, {}},
        {"identity-service user token (China only)",
         [&](FirebaseAuthhandler& h) { return h.signInWithUserToken(customToken); },
         AuthHandlerSignInResult::fail, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppRun run(peer().host());
        EXPECT_EQ(QCoro::waitFor(c.signIn(*run.handler)), c.expected);
        EXPECT_EQ(run.handler->isSignedIn(), c.expected == AuthHandlerSignInResult::success);
        if (c.expected == AuthHandlerSignInResult::success) {
            ASSERT_TRUE(run.handler->getId());
            EXPECT_FALSE(run.handler->getId()->isEmpty());
            if (!c.expectedId.isEmpty()) {
                EXPECT_EQ(run.handler->getId(), c.expectedId);
            }
        } else {
            // On failure the store stays entirely empty.
            EXPECT_TRUE(run.store->m_values.isEmpty());
            EXPECT_TRUE(run.heard.empty());
        }
    }
}

TEST_F(FirebaseAuthhandlerTest, RestoredSessionRefreshesAfterRestart)
{
    auto store = std::make_shared<FakeLocalStorage>();
    QString firstToken;
    {
        // The first run lives in its own scope, so it is destroyed before the second run starts
        // over the same store.
        AppRun first(peer().host(), store);
        ASSERT_EQ(QCoro::waitFor(first.handler->signInWithEmailAndPassword(QStringLiteral("editor@vandrel.test"),
                                                                           QString::fromLatin1(kPassword))),
                  AuthHandlerSignInResult::success);
        EXPECT_TRUE(QCoro::waitFor(first.handler->refreshAuth()));
        firstToken = *first.handler->getIdToken();
    }
    // The platform's refresh token lives in the store, never in the clear beside the session entries.
    ASSERT_TRUE(store->m_values.contains(FirebaseAuthhandler::kPlatformUserKey));

    // The second run rebuilds the session from the store alone: signed in, same ID and token, and
    // the listener's first call is true.
    AppRun second(peer().host(), store);
    EXPECT_TRUE(second.handler->isSignedIn());
    EXPECT_EQ(second.handler->getId(), m_uid);
    EXPECT_EQ(second.handler->getIdToken(), firstToken);
    EXPECT_EQ(second.heard.front(), true);

    // The restored platform user holds no ID token yet: this refresh goes to the token service.
    ASSERT_TRUE(QCoro::waitFor(second.handler->refreshAuth()));
    // The refreshed token still names the same account and replaces the token kept in the store.
    const auto refreshed = platform::cloud::JwtPayload::decode(*second.handler->getIdToken());
    EXPECT_EQ(refreshed.text("user_id"), m_uid);
    EXPECT_EQ(store->m_values.value(SessionAuthHandler::kTokenKey), *second.handler->getIdToken());
}

TEST_F(FirebaseAuthhandlerTest, SignOutKeepsTheLastIdAndTokenButRestoresSignedOut)
{
    auto store = std::make_shared<FakeLocalStorage>();
    QString token;
    {
        AppRun first(peer().host(), store);
        ASSERT_EQ(QCoro::waitFor(first.handler->signInWithEmailAndPassword(QStringLiteral("editor@vandrel.test"),
                                                                           QString::fromLatin1(kPassword))),
                  AuthHandlerSignInResult::success);
        token = *first.handler->getIdToken();
        // After sign-out: no ID, empty debug text, the listener has heard true then false, and a
        // refresh reports false.
        QCoro::waitFor(first.handler->signOut());
        EXPECT_FALSE(first.handler->isSignedIn());
        EXPECT_FALSE(first.handler->getId());
        EXPECT_EQ(first.handler->getDebugInfo(), QString());
        EXPECT_EQ(first.heard, (std::vector<bool>{true, false}));
        EXPECT_FALSE(QCoro::waitFor(first.handler->refreshAuth()));
    }
    // The store keeps the last ID and token but sets the flag false and drops the platform user
    // entry.
    EXPECT_EQ(store->m_values.value(SessionAuthHandler::kIsSignedInKey), false);
    EXPECT_EQ(store->m_values.value(SessionAuthHandler::kIdKey), m_uid);
    EXPECT_EQ(store->m_values.value(SessionAuthHandler::kTokenKey), token);
    EXPECT_FALSE(store->m_values.contains(FirebaseAuthhandler::kPlatformUserKey));

    // A run started on that store stays signed out and never calls the listener.
    AppRun second(peer().host(), store);
    EXPECT_FALSE(second.handler->isSignedIn());
    EXPECT_TRUE(second.heard.empty());
}

TEST_F(FirebaseAuthhandlerTest, RefreshInFlightAcrossSignOutAndNewSignInKeepsTheNewUsersToken)
{
    const QString otherUid = peer().createUser(QStringLiteral("viewer@vandrel.test"), QString::fromLatin1(kPassword));
    auto store = std::make_shared<FakeLocalStorage>();
    {
        AppRun first(peer().host(), store);
        ASSERT_EQ(QCoro::waitFor(first.handler->signInWithEmailAndPassword(QStringLiteral("editor@vandrel.test"),
                                                                           QString::fromLatin1(kPassword))),
                  AuthHandlerSignInResult::success);
    }
    // After a restart the refresh has to ask the token service, so it is still under way when the
    // user signs out and another one signs in.
    AppRun run(peer().host(), store);
    // The refresh is started but not awaited, so it is still running while the session is
    // replaced.
    auto refresh = run.handler->refreshAuth();
    QCoro::waitFor(run.handler->signOut());
    ASSERT_EQ(QCoro::waitFor(run.handler->signInWithEmailAndPassword(QStringLiteral("viewer@vandrel.test"),
                                                                     QString::fromLatin1(kPassword))),
              AuthHandlerSignInResult::success);
    // The stale refresh reports false and must not overwrite the new user's ID or token.
    EXPECT_FALSE(QCoro::waitFor(std::move(refresh)));
    EXPECT_EQ(run.handler->getId(), otherUid);
    const auto claims = platform::cloud::JwtPayload::decode(*run.handler->getIdToken());
    EXPECT_EQ(claims.text("user_id"), otherUid);
    EXPECT_EQ(store->m_values.value(SessionAuthHandler::kTokenKey), *run.handler->getIdToken());
}

TEST_F(FirebaseAuthhandlerTest, NoCredentialReachesAnyMessage)
{
    // The capture is created before any sign-in, so it covers every step below.
    identity_tests::MessageCapture capture;
    AppRun run(peer().host());
    // A wrong password, a right one, a refresh and a sign-out take each path a secret could
    // travel.
    QCoro::waitFor(run.handler->signInWithEmailAndPassword(QStringLiteral("editor@vandrel.test"), QStringLiteral("wrong")));
    QCoro::waitFor(
        run.handler->signInWithEmailAndPassword(QStringLiteral("editor@vandrel.test"), QString::fromLatin1(kPassword)));
    QCoro::waitFor(run.handler->refreshAuth());
    const QString token = *run.handler->getIdToken();
    QCoro::waitFor(run.handler->signOut());
    // None of the password, the wrong password or the ID token may appear in anything captured.
    for (const auto& secret : {QString::fromLatin1(kPassword), QStringLiteral("wrong"), token}) {
        EXPECT_FALSE(capture.contains(secret));
    }
}

// No peer: nothing listens on the port.
TEST(FirebaseAuthhandlerOffline, UnreachableServiceIsANetworkFailure)
{
    // A free loopback port gives an address where nothing answers.
    const QString host = QStringLiteral("127.0.0.1:%1").arg(identity_tests::freeLoopbackPort());
    AppRun run(host);
    // Password, custom-token and OpenID sign-ins must each report networkFailed, not a
    // wrong-credential result.
    EXPECT_EQ(QCoro::waitFor(run.handler->signInWithEmailAndPassword(QStringLiteral("a@b.test"), QStringLiteral("x"))),
              AuthHandlerSignInResult::networkFailed);
    EXPECT_EQ(QCoro::waitFor(run.handler->signInWithCustomToken(identity_tests::AuthEmulator::customToken("u"))),
              AuthHandlerSignInResult::networkFailed);
    EXPECT_EQ(QCoro::waitFor(run.handler->signInWithOAuthCridential(QStringLiteral("a"), QStringLiteral("b"),
                                                                    QStringLiteral("oidc.x"))),
              AuthHandlerSignInResult::networkFailed);
    // The failures leave the session signed out and the store empty.
    EXPECT_FALSE(run.handler->isSignedIn());
    EXPECT_TRUE(run.store->m_values.isEmpty());
}

} // namespace
