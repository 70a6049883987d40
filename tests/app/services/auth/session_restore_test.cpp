// What a start restores from the session's stored entries (no identity service involved).
#include "app/services/auth/firebase_authhandler.h"
#include "platform/cloud/firebase_app.h"
#include "tests/support/await_task.h"
#include "tests/support/fakes/fake_local_storage.h"
#include "tests/support/peers/auth_emulator.h"
#include "tests/support/peers/node_peer.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <gtest/gtest.h>

using vandrel::test_support::awaitTask;

using namespace vandrel;
using services::FirebaseAuthhandler;
using services::SessionAuthHandler;

namespace {

// Builds the handler under test over the given fake store, together with a FirebaseApp that has a
// one-letter API key and an emulator address on a loopback port taken from freeLoopbackPort.
std::shared_ptr<FirebaseAuthhandler> handlerOver(std::shared_ptr<test_support::FakeLocalStorage> store)
{
    platform::cloud::FirebaseOptions options;
    options.apiKey = QStringLiteral("k");
    // Nothing listens there: a restore must not need the service.
    options.emulatorHost = QStringLiteral("127.0.0.1:%1").arg(identity_tests::freeLoopbackPort());
    return std::make_shared<FirebaseAuthhandler>(store, std::make_shared<platform::cloud::FirebaseApp>(options));
}

// Each case seeds a fresh fake store and checks three things: that nothing is exposed before
// initialize, what initialize restores and what the listener hears, and that a second initialize
// adds no notification.
TEST(SessionRestore, StoredEntriesDecideTheRestoredSession)
{
    // An unsigned JWT whose user_id and exp claims are what the signed-in case expects back from
    // getId, getIdTokenExpirationTime and getDebugInfo.
    const QString token = identity_tests::unsignedJwt({ { "user_id", "u-1" }, { "exp", qint64(4102444800) } });
    struct Case {
        const char* name;
        QHash<QString, QVariant> stored;
        bool signedIn;
    };
    // Only the second case restores. It needs the flag set to true, both id and token present, and
    // a token that parses as a JWT carrying exp; taking away any one of these leaves the handler
    // signed out.
    const std::vector<Case> cases = {
        { "nothing stored", {}, false },
        { "signed in with id and token",
            { { SessionAuthHandler::kIsSignedInKey, true }, { SessionAuthHandler::kIdKey, "u-1" },
                { SessionAuthHandler::kTokenKey, token } },
            true },
        { "flag false with the last id and token",
            { { SessionAuthHandler::kIsSignedInKey, false }, { SessionAuthHandler::kIdKey, "u-1" },
                { SessionAuthHandler::kTokenKey, token } },
            false },
        { "flag without a token",
            { { SessionAuthHandler::kIsSignedInKey, true }, { SessionAuthHandler::kIdKey, "u-1" } }, false },
        { "flag without an id",
            { { SessionAuthHandler::kIsSignedInKey, true }, { SessionAuthHandler::kTokenKey, token } }, false },
        { "token that is no JWT",
            { { SessionAuthHandler::kIsSignedInKey, true }, { SessionAuthHandler::kIdKey, "u-1" },
                { SessionAuthHandler::kTokenKey, "opaque" } },
            false },
        { "JWT without expiry",
            { { SessionAuthHandler::kIsSignedInKey, true }, { SessionAuthHandler::kIdKey, "u-1" },
                { SessionAuthHandler::kTokenKey, identity_tests::unsignedJwt({ { "user_id", "u-1" } }) } },
            false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store and handler per case, so no case sees state left behind by another.
        auto store = std::make_shared<test_support::FakeLocalStorage>();
        store->m_values = c.stored;
        auto handler = handlerOver(store);
        std::vector<bool> heard;
        // Records every value the handler reports, so the expectations below can count
        // notifications as well as read them.
        handler->addListener([&heard](bool signedIn) { heard.push_back(signedIn); });

        // Before initialize every getter answers as signed out, whatever the store says.
        EXPECT_FALSE(handler->isSignedIn());
        EXPECT_FALSE(handler->getId());
        EXPECT_FALSE(handler->getIdToken());
        EXPECT_FALSE(handler->getIdTokenExpirationTime());
        EXPECT_EQ(handler->getDebugInfo(), QString());

        awaitTask(handler->initialize(), "initialize");
        EXPECT_EQ(handler->isSignedIn(), c.signedIn);
        // A restored session notifies once with true; a session that is not restored sends
        // nothing, not even false.
        EXPECT_EQ(heard, c.signedIn ? std::vector<bool> { true } : std::vector<bool> {});
        if (c.signedIn) {
            EXPECT_EQ(handler->getId(), QStringLiteral("u-1"));
            EXPECT_EQ(handler->getIdToken(), token);
            // The expiry is the exp claim, read as UTC seconds since the epoch.
            EXPECT_EQ(handler->getIdTokenExpirationTime(), QDateTime::fromSecsSinceEpoch(4102444800, Qt::UTC));
            // exp comes first in the debug text although unsignedJwt was given user_id first.
            EXPECT_EQ(handler->getDebugInfo(), QStringLiteral("{exp: 4102444800, user_id: u-1}"));
        }
        // A second initialize restores nothing again.
        awaitTask(handler->initialize(), "initialize");
        // The count stays at one or zero, so the second initialize sent no notification of its
        // own.
        EXPECT_EQ(heard.size(), c.signedIn ? 1u : 0u);
    }
}

// The platform client has read its session back before initialize starts: initialize must not
// wait for the event of a restore that is already over.
TEST(SessionRestore, InitializeDoesNotWaitForARestoreThatIsAlreadyOver)
{
    const QString token = identity_tests::unsignedJwt({ { "user_id", "u-1" }, { "exp", qint64(4102444800) } });
    for (const bool signedIn : { false, true }) {
        SCOPED_TRACE(signedIn ? "signed in" : "signed out");
        auto store = std::make_shared<test_support::FakeLocalStorage>();
        if (signedIn) {
            store->m_values = { { SessionAuthHandler::kIsSignedInKey, true }, { SessionAuthHandler::kIdKey, "u-1" },
                { SessionAuthHandler::kTokenKey, token } };
        }
        auto handler = handlerOver(store);
        // The task is kept rather than awaited, so the loop below can poll it while driving the
        // event loop by hand.
        auto initialized = handler->initialize();
        // Only what is already queued runs here; a wait on a timer would not end.
        for (int i = 0; i < 20 && !initialized.isReady(); ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(initialized.isReady());
        EXPECT_EQ(handler->isSignedIn(), signedIn);
    }
}

} // namespace
