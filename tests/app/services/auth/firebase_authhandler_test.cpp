// The Global sign-in session against real peers of the cloud platform's authentication protocol.
#include "app/services/auth/firebase_authhandler.h"
#include "platform/cloud/firebase_app.h"
#include "platform/cloud/firebase_auth.h"
#include "platform/cloud/jwt_payload.h"
#include "tests/support/await_task.h"
#include "tests/support/fakes/fake_local_storage.h"
#include "tests/support/localcloud_process.h"
#include "tests/support/peers/auth_emulator.h"
#include "tests/support/peers/message_capture.h"
#include "tests/support/peers/openid_login.h"

#include <QCoroTask>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using vandrel::test_support::awaitTask;

using namespace vandrel;
using services::AuthHandlerSignInResult;
using services::FirebaseAuthhandler;
using services::SessionAuthHandler;
using test_support::FakeLocalStorage;

namespace {

// A password account as a peer reports it. `uid` is the id the peer assigned, filled in after the
// account exists.
struct Account {
    QString email;
    QString password;
    QString uid;
};

// One peer that speaks the authentication protocol, with the test-side calls that prepare accounts.
class IdentityPeer {
public:
    virtual ~IdentityPeer() = default;
    // Called once per peer kind, and the result is kept. reset() runs before every test to restore
    // that peer's accounts.
    virtual bool start() = 0;
    virtual QString host() const = 0;
    virtual void reset() = 0;
    // Two password accounts.
    virtual Account editor() = 0;
    virtual Account viewer() = 0;
    // A custom token and the user id it signs in.
    virtual std::pair<QString, QString> customToken() = 0;
    // An OpenID credential's provider id and ID token.
    virtual std::pair<QString, QString> openIdCredential() = 0;
};

// The vendor's authentication emulator (npm firebase-tools).
class EmulatorPeer : public IdentityPeer {
public:
    bool start() override { return m_emulator.start(); }
    QString host() const override { return m_emulator.host(); }
    // All users are deleted and both accounts are created again, so their uids can change at every
    // reset. That is why SetUp reads the editor again after each reset.
    void reset() override
    {
        m_emulator.deleteAllUsers();
        m_editor = { QStringLiteral("editor@vandrel.test"), QStringLiteral("correct horse 7"), {} };
        m_editor.uid = m_emulator.createUser(m_editor.email, m_editor.password);
        m_viewer = { QStringLiteral("viewer@vandrel.test"), QStringLiteral("battery staple 9"), {} };
        m_viewer.uid = m_emulator.createUser(m_viewer.email, m_viewer.password);
    }
    Account editor() override { return m_editor; }
    Account viewer() override { return m_viewer; }
    std::pair<QString, QString> customToken() override
    {
        // The token signs in the fixed uid "custom-user-1", which is returned alongside it as the
        // expected id.
        return { identity_tests::AuthEmulator::customToken(QStringLiteral("custom-user-1")),
            QStringLiteral("custom-user-1") };
    }
    std::pair<QString, QString> openIdCredential() override
    {
        return { QStringLiteral("oidc.vandrel-test"),
            identity_tests::AuthEmulator::openIdToken(
                QStringLiteral("sso-subject-9"), QStringLiteral("sso@idp.test")) };
    }

private:
    identity_tests::AuthEmulator m_emulator;
    Account m_editor;
    Account m_viewer;
};

// localcloud, the project's own stand-in, with its seeded users.
class LocalcloudPeer : public IdentityPeer {
public:
    // Building the LocalcloudProcess is the whole start, and it reports success whatever happens.
    bool start() override
    {
        m_cloud = std::make_unique<test_support::LocalcloudProcess>();
        return true;
    }
    QString host() const override { return QStringLiteral("127.0.0.1:%1").arg(m_cloud->port()); }
    void reset() override { m_cloud->reset(); }
    Account editor() override { return account(m_cloud->editor()); }
    Account viewer() override { return account(m_cloud->viewer()); }
    std::pair<QString, QString> customToken() override
    {
        // The custom token is issued for the editor's email, so the expected id is the editor's
        // seeded id.
        return { m_cloud->issueToken(m_cloud->editor().email, QStringLiteral("custom")), editor().uid };
    }
    std::pair<QString, QString> openIdCredential() override
    {
        // The ID token comes from implicitIdToken signing the SSO user in at the cloud's base URL
        // under the client "localcloud-implicit-client".
        return { QStringLiteral("oidc.localcloud-implicit"),
            identity_tests::implicitIdToken(m_cloud->baseUrl(), QStringLiteral("localcloud-implicit-client"),
                m_cloud->ssoUser().email, m_cloud->ssoUser().password) };
    }

private:
    // Finds the seeded user with the same email in the cloud's seed and takes its "id" as the uid.
    // If no user matches, it records a non-fatal failure and returns an empty Account, so the test
    // goes on with an empty uid.
    Account account(const test_support::LocalcloudProcess::Account& seeded) const
    {
        const auto seed = m_cloud->seed();
        for (const auto& user : seed["users"]) {
            if (QString::fromStdString(user["email"].get<std::string>()) == seeded.email) {
                return { seeded.email, seeded.password, QString::fromStdString(user["id"].get<std::string>()) };
            }
        }
        ADD_FAILURE() << "no seeded user " << seeded.email.toStdString();
        return {};
    }

    std::unique_ptr<test_support::LocalcloudProcess> m_cloud;
};

enum class PeerKind { emulator, localcloud };

// Both peer kinds get the same fixed options, project id included. Only emulatorHost differs, and
// it sends the platform app's calls to the given host.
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
    // Each AppRun makes a new platform app while it may reuse a store, so a second AppRun over the
    // same store acts as a restart. As in the Authing Run, `store` is built before `handler` uses
    // it, and the listener's captured `this` ties the AppRun to its address.
    explicit AppRun(const QString& host, std::shared_ptr<FakeLocalStorage> sharedStore = {})
        : store(sharedStore ? std::move(sharedStore) : std::make_shared<FakeLocalStorage>())
        , app(std::make_shared<platform::cloud::FirebaseApp>(optionsFor(host)))
        , handler(std::make_shared<FirebaseAuthhandler>(store, app))
    {
        handler->addListener([this](bool signedIn) { heard.push_back(signedIn); });
        awaitTask(handler->initialize(), "initialize");
    }

    QCoro::Task<AuthHandlerSignInResult> signIn(const Account& account)
    {
        return handler->signInWithEmailAndPassword(account.email, account.password);
    }

    std::shared_ptr<FakeLocalStorage> store;
    std::shared_ptr<platform::cloud::FirebaseApp> app;
    std::shared_ptr<FirebaseAuthhandler> handler;
    std::vector<bool> heard;
};

// Runs every test once per peer kind. Each peer is created and started on the first SetUp of its
// kind and kept in s_peers across tests, and TearDownTestSuite releases them.
class FirebaseAuthhandlerTest : public testing::TestWithParam<PeerKind> {
protected:
    static void TearDownTestSuite() { s_peers.clear(); }

    void SetUp() override
    {
        auto& peer = s_peers[GetParam()];
        if (!peer) {
            if (GetParam() == PeerKind::emulator) {
                peer = std::make_unique<EmulatorPeer>();
            } else {
                peer = std::make_unique<LocalcloudPeer>();
            }
            // The start result is cached per kind. If a start fails, later tests find the peer
            // already created, skip starting it again and fail at the assertion below.
            m_started[GetParam()] = peer->start();
        }
        // A fatal failure in SetUp skips the test body, so no test runs against a peer that did
        // not start.
        ASSERT_TRUE(m_started[GetParam()]) << "the peer did not start";
        peer->reset();
        // The editor is read after reset because the emulator gives new uids on each reset.
        m_editor = peer->editor();
        m_uid = m_editor.uid;
    }

    IdentityPeer& peer() { return *s_peers[GetParam()]; }

    static std::map<PeerKind, std::unique_ptr<IdentityPeer>> s_peers;
    static std::map<PeerKind, bool> m_started;
    Account m_editor;
    QString m_uid;
};

std::map<PeerKind, std::unique_ptr<IdentityPeer>> FirebaseAuthhandlerTest::s_peers;
std::map<PeerKind, bool> FirebaseAuthhandlerTest::m_started;

TEST_P(FirebaseAuthhandlerTest, PasswordSignInMapsEveryAnswer)
{
    struct Case {
        const char* name;
        QString email;
        QString password;
        AuthHandlerSignInResult expected;
    };
    const std::vector<Case> cases = {
        { "right password", m_editor.email, m_editor.password, AuthHandlerSignInResult::success },
        { "wrong password", m_editor.email, QStringLiteral("not it"), AuthHandlerSignInResult::userOrPasswordWrong },
        { "unknown user", QStringLiteral("nobody@vandrel.test"), m_editor.password,
            AuthHandlerSignInResult::userOrPasswordWrong },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppRun run(peer().host());
        const auto result
            = awaitTask(run.handler->signInWithEmailAndPassword(c.email, c.password), "signInWithEmailAndPassword");
        EXPECT_EQ(result, c.expected);
        if (c.expected == AuthHandlerSignInResult::success) {
            EXPECT_TRUE(run.handler->isSignedIn());
            EXPECT_EQ(run.handler->getId(), m_uid);
            const auto token = run.handler->getIdToken();
            ASSERT_TRUE(token);
            const auto claims = platform::cloud::JwtPayload::decode(*token);
            EXPECT_EQ(claims.text("user_id"), m_uid);
            EXPECT_EQ(run.handler->getIdTokenExpirationTime(), claims.expiry());
            EXPECT_GT(*run.handler->getIdTokenExpirationTime(), QDateTime::currentDateTimeUtc());
            EXPECT_EQ(run.heard, std::vector<bool> { true });
            // The store holds the signed-in flag, the uid and the token that are held in memory.
            EXPECT_EQ(run.store->m_values.value(SessionAuthHandler::kIsSignedInKey), true);
            EXPECT_EQ(run.store->m_values.value(SessionAuthHandler::kIdKey), m_uid);
            EXPECT_EQ(run.store->m_values.value(SessionAuthHandler::kTokenKey), *token);
            EXPECT_TRUE(run.handler->getDebugInfo().contains(QStringLiteral("user_id: ") + m_uid));
            // The debug text shows the user_id claim but never the raw token.
            EXPECT_FALSE(run.handler->getDebugInfo().contains(*token));
        } else {
            EXPECT_FALSE(run.handler->isSignedIn());
            EXPECT_FALSE(run.handler->getIdToken());
            EXPECT_TRUE(run.heard.empty());
            // A failed sign-in does not even write false under kIsSignedInKey; the key stays
            // absent.
            EXPECT_FALSE(run.store->m_values.contains(SessionAuthHandler::kIsSignedInKey));
        }
    }
}

TEST_P(FirebaseAuthhandlerTest, CustomTokenAndOpenIdCredentialSignIn)
{
    struct Case {
        const char* name;
        std::function<QCoro::Task<AuthHandlerSignInResult>(FirebaseAuthhandler&)> signIn;
        AuthHandlerSignInResult expected;
        QString expectedId;
    };
    // Both credentials are fetched once, before the cases, and the lambdas capture them by
    // reference.
    const auto [customToken, customUid] = peer().customToken();
    const auto [providerId, openIdToken] = peer().openIdCredential();
    // The OpenID case has no expected id because the peer chooses it, so it is only checked to be
    // non-empty. signInWithUserToken must fail here even when given a valid custom token.
    const std::vector<Case> cases = {
        { "custom token", [&](FirebaseAuthhandler& h) { return h.signInWithCustomToken(customToken); },
            AuthHandlerSignInResult::success, customUid },
        { "custom token that is no token",
            [](FirebaseAuthhandler& h) { return h.signInWithCustomToken(QStringLiteral("garbage")); },
            AuthHandlerSignInResult::fail, {} },
        { "OpenID credential",
            [&](FirebaseAuthhandler& h) {
                return h.signInWithOAuthCridential(QStringLiteral("access-1"), openIdToken, providerId);
            },
            AuthHandlerSignInResult::success, {} },
        { "identity-service user token (China only)",
            [&](FirebaseAuthhandler& h) { return h.signInWithUserToken(customToken); }, AuthHandlerSignInResult::fail,
            {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppRun run(peer().host());
        EXPECT_EQ(awaitTask(c.signIn(*run.handler), "signIn"), c.expected);
        EXPECT_EQ(run.handler->isSignedIn(), c.expected == AuthHandlerSignInResult::success);
        if (c.expected == AuthHandlerSignInResult::success) {
            ASSERT_TRUE(run.handler->getId());
            EXPECT_FALSE(run.handler->getId()->isEmpty());
            if (!c.expectedId.isEmpty()) {
                EXPECT_EQ(run.handler->getId(), c.expectedId);
            }
        } else {
            // A failed sign-in leaves the store and the notifications untouched.
            EXPECT_TRUE(run.store->m_values.isEmpty());
            EXPECT_TRUE(run.heard.empty());
        }
    }
}

TEST_P(FirebaseAuthhandlerTest, RestoredSessionRefreshesAfterRestart)
{
    auto store = std::make_shared<FakeLocalStorage>();
    QString firstToken;
    {
        AppRun first(peer().host(), store);
        ASSERT_EQ(awaitTask(first.handler->signInWithEmailAndPassword(m_editor.email, m_editor.password),
                      "signInWithEmailAndPassword"),
            AuthHandlerSignInResult::success);
        EXPECT_TRUE(awaitTask(first.handler->refreshAuth(), "refreshAuth"));
        firstToken = *first.handler->getIdToken();
    }
    // The platform's refresh token lives in the store, never in the clear beside the session entries.
    ASSERT_TRUE(store->m_values.contains(FirebaseAuthhandler::kPlatformUserKey));

    AppRun second(peer().host(), store);
    EXPECT_TRUE(second.handler->isSignedIn());
    EXPECT_EQ(second.handler->getId(), m_uid);
    // The restored token is the one saved before the restart, and it is read without any network
    // call.
    EXPECT_EQ(second.handler->getIdToken(), firstToken);
    // Restoring a signed-in session notifies listeners with true first.
    EXPECT_EQ(second.heard.front(), true);

    // The restored platform user holds no ID token yet: this refresh goes to the token service.
    ASSERT_TRUE(awaitTask(second.handler->refreshAuth(), "refreshAuth"));
    // The new token still names the same user, and it replaces the saved token.
    const auto refreshed = platform::cloud::JwtPayload::decode(*second.handler->getIdToken());
    EXPECT_EQ(refreshed.text("user_id"), m_uid);
    EXPECT_EQ(store->m_values.value(SessionAuthHandler::kTokenKey), *second.handler->getIdToken());
}

TEST_P(FirebaseAuthhandlerTest, RefreshThatCannotReachTheServiceIsNoRefusal)
{
    auto store = std::make_shared<FakeLocalStorage>();
    {
        AppRun first(peer().host(), store);
        ASSERT_EQ(awaitTask(first.handler->signInWithEmailAndPassword(m_editor.email, m_editor.password),
                      "signInWithEmailAndPassword"),
            AuthHandlerSignInResult::success);
    }
    // Restored, the platform user holds no ID token yet: the refresh must reach the token service.
    AppRun offline(QStringLiteral("127.0.0.1:%1").arg(identity_tests::freeLoopbackPort()), store);
    ASSERT_TRUE(offline.handler->isSignedIn());
    EXPECT_EQ(awaitTask(offline.handler->refreshSession(), "refreshSession"), services::AuthRefreshResult::unreachable);
    // An unreachable token service leaves the restored session signed in, even though refreshAuth
    // then reports false.
    EXPECT_TRUE(offline.handler->isSignedIn());
    EXPECT_FALSE(awaitTask(offline.handler->refreshAuth(), "refreshAuth"));
}

TEST_P(FirebaseAuthhandlerTest, SignOutKeepsTheLastIdAndTokenButRestoresSignedOut)
{
    auto store = std::make_shared<FakeLocalStorage>();
    QString token;
    {
        AppRun first(peer().host(), store);
        ASSERT_EQ(awaitTask(first.handler->signInWithEmailAndPassword(m_editor.email, m_editor.password),
                      "signInWithEmailAndPassword"),
            AuthHandlerSignInResult::success);
        token = *first.handler->getIdToken();
        awaitTask(first.handler->signOut(), "signOut");
        EXPECT_FALSE(first.handler->isSignedIn());
        // Signing out clears the id and the debug text in memory at once, and the listener hears
        // false after the earlier true.
        EXPECT_FALSE(first.handler->getId());
        EXPECT_EQ(first.handler->getDebugInfo(), QString());
        EXPECT_EQ(first.heard, (std::vector<bool> { true, false }));
        EXPECT_FALSE(awaitTask(first.handler->refreshAuth(), "refreshAuth"));
    }
    EXPECT_EQ(store->m_values.value(SessionAuthHandler::kIsSignedInKey), false);
    EXPECT_EQ(store->m_values.value(SessionAuthHandler::kIdKey), m_uid);
    EXPECT_EQ(store->m_values.value(SessionAuthHandler::kTokenKey), token);
    // The stored id and token stay as they were, the signed-in flag turns false and the saved
    // platform user is removed, so no later run can refresh.
    EXPECT_FALSE(store->m_values.contains(FirebaseAuthhandler::kPlatformUserKey));

    AppRun second(peer().host(), store);
    EXPECT_FALSE(second.handler->isSignedIn());
    // A run that starts signed out sends no notification at all, not even false.
    EXPECT_TRUE(second.heard.empty());
}

TEST_P(FirebaseAuthhandlerTest, RefreshInFlightAcrossSignOutAndNewSignInKeepsTheNewUsersToken)
{
    const Account viewer = peer().viewer();
    const QString otherUid = viewer.uid;
    auto store = std::make_shared<FakeLocalStorage>();
    {
        AppRun first(peer().host(), store);
        ASSERT_EQ(awaitTask(first.handler->signInWithEmailAndPassword(m_editor.email, m_editor.password),
                      "signInWithEmailAndPassword"),
            AuthHandlerSignInResult::success);
    }
    // After a restart the refresh has to ask the token service, so it is still under way when the
    // user signs out and another one signs in.
    AppRun run(peer().host(), store);
    // The refresh task is held unawaited while the editor signs out and the viewer signs in.
    auto refresh = run.handler->refreshAuth();
    awaitTask(run.handler->signOut(), "signOut");
    ASSERT_EQ(
        awaitTask(run.handler->signInWithEmailAndPassword(viewer.email, viewer.password), "signInWithEmailAndPassword"),
        AuthHandlerSignInResult::success);
    // The old refresh reports false when it finally finishes, and it must not overwrite the
    // viewer's id or token, either in memory or in the store.
    EXPECT_FALSE(awaitTask(std::move(refresh), "refresh"));
    EXPECT_EQ(run.handler->getId(), otherUid);
    const auto claims = platform::cloud::JwtPayload::decode(*run.handler->getIdToken());
    EXPECT_EQ(claims.text("user_id"), otherUid);
    EXPECT_EQ(store->m_values.value(SessionAuthHandler::kTokenKey), *run.handler->getIdToken());
}

TEST_P(FirebaseAuthhandlerTest, NoCredentialReachesAnyMessage)
{
    // The capture is created first so it sees the whole flow. That flow is a failed sign-in, a
    // successful one, a refresh and a sign-out.
    identity_tests::MessageCapture capture;
    AppRun run(peer().host());
    awaitTask(
        run.handler->signInWithEmailAndPassword(m_editor.email, QStringLiteral("wrong")), "signInWithEmailAndPassword");
    awaitTask(run.handler->signInWithEmailAndPassword(m_editor.email, m_editor.password), "signInWithEmailAndPassword");
    awaitTask(run.handler->refreshAuth(), "refreshAuth");
    const QString token = *run.handler->getIdToken();
    awaitTask(run.handler->signOut(), "signOut");
    for (const auto& secret : { m_editor.password, QStringLiteral("wrong"), token }) {
        EXPECT_FALSE(capture.contains(secret));
    }
}

// The name generator makes each test name end in Emulator or Localcloud.
INSTANTIATE_TEST_SUITE_P(Peers, FirebaseAuthhandlerTest, testing::Values(PeerKind::emulator, PeerKind::localcloud),
    [](const testing::TestParamInfo<PeerKind>& info) {
        return info.param == PeerKind::emulator ? std::string("Emulator") : std::string("Localcloud");
    });

// No peer: nothing listens on the port.
TEST(FirebaseAuthhandlerOffline, UnreachableServiceIsANetworkFailure)
{
    // No peer is started, so every call below must fail to connect.
    const QString host = QStringLiteral("127.0.0.1:%1").arg(identity_tests::freeLoopbackPort());
    AppRun run(host);
    EXPECT_EQ(awaitTask(run.handler->signInWithEmailAndPassword(QStringLiteral("a@b.test"), QStringLiteral("x")),
                  "signInWithEmailAndPassword"),
        AuthHandlerSignInResult::networkFailed);
    // The custom token is built by AuthEmulator::customToken without any peer, so this sign-in
    // also depends only on reaching the host.
    EXPECT_EQ(awaitTask(run.handler->signInWithCustomToken(identity_tests::AuthEmulator::customToken("u")),
                  "signInWithCustomToken"),
        AuthHandlerSignInResult::networkFailed);
    EXPECT_EQ(awaitTask(run.handler->signInWithOAuthCridential(
                            QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("oidc.x")),
                  "signInWithOAuthCridential"),
        AuthHandlerSignInResult::networkFailed);
    EXPECT_FALSE(run.handler->isSignedIn());
    // All three network failures leave the handler signed out and the store empty.
    EXPECT_TRUE(run.store->m_values.isEmpty());
}

} // namespace
