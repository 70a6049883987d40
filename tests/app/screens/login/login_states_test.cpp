// The login chain's logic below its widgets: button rules, the chosen path, each error code.

#include "app/screens/login/login_email_state.h"
#include "app/screens/login/login_forgot_state.h"
#include "app/screens/login/login_password_state.h"
#include "tests/support/await_task.h"
#include "tests/support/signin_services.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using vandrel::test_support::awaitTask;

using namespace vandrel;
using screens::LoginDestination;
using services::AuthHandlerSignInResult;
using test_support::RecordingLoginActions;
using test_support::SigninServices;

namespace {

// Reduces the recorded errors to their codes, in the order they were reported, so a case can
// compare the whole list at once; an empty list means nothing was reported.
QList<int> codesOf(const RecordingLoginActions& actions)
{
    QList<int> codes;
    for (const auto& error : actions.errors) {
        codes << error.code;
    }
    return codes;
}

// One row of the e-mail button table: the flavour the services are built with, the text typed,
// whether the privacy switch is turned on, and the button state expected afterwards.
struct ButtonCase {
    const char* flavor;
    const char* text;
    bool consent;
    bool enabled;
};

TEST(LoginEmailState, ButtonFollowsTextAndChinaConsent)
{
    // Under GlobalDev any non-empty text enables the button, even a single space, and the switch
    // plays no part. Under ChinaDev the button needs both text and consent, so an address without
    // consent and consent without text both stay disabled.
    const ButtonCase cases[] = {
        { "GlobalDev", "", false, false },
        { "GlobalDev", "a", false, true },
        { "GlobalDev", " ", false, true },
        { "ChinaDev", "someone@example.com", false, false },
        { "ChinaDev", "someone@example.com", true, true },
        { "ChinaDev", "", true, false },
    };
    for (const auto& c : cases) {
        // Each row gets its own services and recorder, so nothing from the row before carries
        // over.
        SigninServices services(QString::fromLatin1(c.flavor));
        RecordingLoginActions actions;
        // No pre-filled address and the auto-logout flag off, so the text comes only from setText
        // below.
        screens::LoginEmailState state(actions, std::nullopt, false);
        state.setText(QString::fromUtf8(c.text));
        state.privacySwitchClick(c.consent);
        // The streamed values name the failing row, since every row reports its failures at this
        // same line.
        EXPECT_EQ(state.loginEnabled(), c.enabled) << c.flavor << " '" << c.text << "' consent " << c.consent;
    }

    // Turning consent off again disables the button; a pre-filled address counts at once.
    SigninServices china(QStringLiteral("ChinaDev"));
    RecordingLoginActions actions;
    // Built with a pre-filled address and the flag that autoLogout() reports back.
    screens::LoginEmailState state(actions, QStringLiteral("someone@example.com"), true);
    EXPECT_TRUE(state.autoLogout());
    // Still disabled although an address is present, because under ChinaDev consent starts off.
    EXPECT_FALSE(state.loginEnabled());
    state.privacySwitchClick(true);
    EXPECT_TRUE(state.loginEnabled());
    state.privacySwitchClick(false);
    EXPECT_FALSE(state.loginEnabled());
    // Both policy links are checked only by how their paths end, so the host from the flavour
    // configuration plays no part here.
    EXPECT_TRUE(state.privacyPolicyUrl().endsWith("/public/policies/privacy-policy-v20211201-capture.html"));
    EXPECT_TRUE(state.privacyAgreementUrl().endsWith("/public/policies/user-agreement-v220211201-capture.html"));
}

// The address is typed with two leading spaces and a trailing space and tab, and the lookup's
// answer alone decides which page follows.
TEST(LoginEmailState, LookupChoosesThePathForTheTrimmedAddress)
{
    using services::CheckIdpGrantType;
    // idp is what the fake auth API answers for the lookup; nullopt is the case without single
    // sign-on.
    struct Case {
        const char* name;
        std::optional<services::CheckIdpResult> idp;
        LoginDestination destination;
    };
    // A code-flow answer leads to the SSO page only when its provider id is one the state knows
    // ('oidc.known'), and otherwise to the password page. An implicit answer leads to the SSO page
    // whatever its id.
    const Case cases[] = {
        { "no single sign-on", std::nullopt, LoginDestination::passwordPage },
        { "code flow outside the table",
            services::CheckIdpResult { CheckIdpGrantType::OAuthCodeFlow, "oidc.other", std::nullopt, std::nullopt },
            LoginDestination::passwordPage },
        { "code flow in the table",
            services::CheckIdpResult { CheckIdpGrantType::OAuthCodeFlow, "oidc.known", std::nullopt, std::nullopt },
            LoginDestination::ssoPage },
        { "implicit",
            services::CheckIdpResult {
                CheckIdpGrantType::OAuthImplicit, "oidc.any", QStringLiteral("x"), std::nullopt },
            LoginDestination::ssoPage },
    };
    for (const auto& c : cases) {
        SigninServices services;
        // Set before the state is built and pressed, so the lookup inside loginPress sees this
        // row's answer.
        services.authApi->idp = c.idp;
        RecordingLoginActions actions;
        screens::LoginEmailState state(actions, std::nullopt, false);
        state.setText(QStringLiteral("  erin@example.com \t"));
        awaitTask(state.loginPress(), "loginPress");
        EXPECT_EQ(services.authApi->lookups, QStringList { "erin@example.com" }) << c.name;
        ASSERT_EQ(actions.routes.size(), 1) << c.name;
        EXPECT_EQ(actions.routes[0].destination, c.destination) << c.name;
        EXPECT_EQ(actions.routes[0].email, QStringLiteral("erin@example.com")) << c.name;
        // The order is fixed: the keyboard is dismissed, busy and idle surround the lookup, and
        // only then is the route taken.
        EXPECT_EQ(actions.events, (QStringList { "dismissKeyboard", "busy", "idle", "route" })) << c.name;
    }
}

TEST(LoginEmailState, InvalidAddressAndFailedLookup)
{
    SigninServices services;
    {
        RecordingLoginActions actions;
        // 'erin@' fails the address check, so code 200 is shown and neither a lookup nor a route
        // follows.
        screens::LoginEmailState state(actions, QStringLiteral("erin@"), false);
        awaitTask(state.loginPress(), "loginPress");
        EXPECT_EQ(codesOf(actions), QList<int> { 200 });
        EXPECT_TRUE(actions.routes.isEmpty());
        EXPECT_TRUE(services.authApi->lookups.isEmpty());
    }
    // From here on the fake lookup throws, and the state then asks a question whose answer decides
    // the next step.
    services.authApi->lookupThrows = true;
    {
        // Ignore: on to the password page as if there were no single sign-on.
        RecordingLoginActions actions;
        // Answering false takes the ignore branch.
        actions.messageAnswer = false;
        screens::LoginEmailState state(actions, QStringLiteral("erin@example.com"), false);
        awaitTask(state.loginPress(), "loginPress");
        ASSERT_EQ(actions.messages.size(), 1);
        // The message names the admin API.
        EXPECT_TRUE(actions.messages[0].contains(services::apiName(services::VandrelApi::admin)));
        ASSERT_EQ(actions.routes.size(), 1);
        EXPECT_EQ(actions.routes[0].destination, LoginDestination::passwordPage);
    }
    {
        // Troubleshooting: the page stays.
        RecordingLoginActions actions;
        // Left at the recorder's default answer, the press ends with troubleshooting as its last
        // event, and no route is taken.
        screens::LoginEmailState state(actions, QStringLiteral("erin@example.com"), false);
        awaitTask(state.loginPress(), "loginPress");
        EXPECT_EQ(actions.events.last(), QStringLiteral("troubleshooting"));
        EXPECT_TRUE(actions.routes.isEmpty());
    }
}

TEST(LoginPasswordState, OfflineShowsNetworkErrorWithoutAnAttempt)
{
    SigninServices services;
    // With the monitor reporting no connection, the press only dismisses the keyboard and shows
    // 202. There is no busy event and no sign-in call.
    services.network->connected = false;
    RecordingLoginActions actions;
    screens::LoginPasswordState state(actions, QStringLiteral("erin@example.com"));
    state.passwordOnChange(QStringLiteral("secret"));
    awaitTask(state.loginPress(), "loginPress");
    EXPECT_EQ(actions.events, (QStringList { "dismissKeyboard", "error 202" }));
    EXPECT_TRUE(services.auth->signIns.isEmpty());
}

TEST(LoginPasswordState, BlankPasswordIsSentAsTyped)
{
    SigninServices services;
    RecordingLoginActions actions;
    screens::LoginPasswordState state(actions, QStringLiteral("john.smith+test@example.com"));
    // The button follows only whether the password is empty. Two spaces enable it, and they reach
    // sign-in untrimmed, unlike the address on the e-mail page.
    EXPECT_FALSE(state.loginEnabled());
    state.passwordOnChange(QStringLiteral("  "));
    EXPECT_TRUE(state.loginEnabled());
    EXPECT_TRUE(state.greeting().contains(QStringLiteral("John Smith")));
    awaitTask(state.loginPress(), "loginPress");
    // Sign-ins are recorded as 'email|password', so the two spaces appear after the bar exactly as
    // typed.
    EXPECT_EQ(services.auth->signIns, QStringList { "john.smith+test@example.com|  " });
}

TEST(LoginPasswordState, EachFailureShowsItsCodeAndLeavesNoSession)
{
    struct Case {
        const char* name;
        AuthHandlerSignInResult result;
        bool throws;
        bool profileLoads;
        int code;
    };
    // Each outcome maps to one code. A wrong user or password gives 201, a network failure 202,
    // and any other result 203. A sign-in that throws, and a success whose profile fails to load,
    // both give 203 as well.
    const Case cases[] = {
        { "wrong password", AuthHandlerSignInResult::userOrPasswordWrong, false, true, 201 },
        { "network", AuthHandlerSignInResult::networkFailed, false, true, 202 },
        { "other", AuthHandlerSignInResult::fail, false, true, 203 },
        { "exception", AuthHandlerSignInResult::success, true, true, 203 },
        { "repositories fail", AuthHandlerSignInResult::success, false, false, 203 },
    };
    for (const auto& c : cases) {
        SigninServices services;
        // The three fakes are set before the press. With throws set, signInResult is never
        // returned, so its success value does not matter.
        services.auth->signInResult = c.result;
        services.auth->signInThrows = c.throws;
        services.journal->profileLoads = c.profileLoads;
        RecordingLoginActions actions;
        screens::LoginPasswordState state(actions, QStringLiteral("erin@example.com"));
        state.passwordOnChange(QStringLiteral("secret-detail"));
        awaitTask(state.loginPress(), "loginPress");
        EXPECT_EQ(codesOf(actions), QList<int> { c.code }) << c.name;
        ASSERT_FALSE(actions.errors.isEmpty()) << c.name;
        // The password text must never appear in the message that is shown.
        EXPECT_FALSE(actions.errors[0].message.contains(QStringLiteral("secret-detail"))) << c.name;
        EXPECT_TRUE(actions.routes.isEmpty()) << c.name;
        // Every failure path ends the busy state.
        EXPECT_TRUE(actions.events.contains(QStringLiteral("idle"))) << c.name;
        // The journal profile is disposed on every failure, including a success whose load failed.
        EXPECT_TRUE(services.journal->calls.contains(QStringLiteral("profile.dispose"))) << c.name;
        // A sign-in whose repositories did not load is undone, so the next start does not go home.
        EXPECT_FALSE(services.auth->isSignedIn()) << c.name;
        // A failed sign-in reports no login activity.
        EXPECT_TRUE(services.activityApi->logins.isEmpty()) << c.name;
    }
}

TEST(LoginPasswordState, SuccessEmptiesTheQueueBeforeHome)
{
    SigninServices services;
    // Two one-byte files belonging to an earlier user's queued task; success must remove them from
    // disk.
    QTemporaryDir files;
    const QString video = files.filePath("old.mp4");
    const QString image = files.filePath("old.jpg");
    for (const auto& path : { video, image }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // The task repository is initialised, then given the earlier user's task with deleteVideo set.
    // The size check confirms the queue is not empty before the press.
    awaitTask(services.tasks->initialize(), "initialize");
    services::UploadTask task;
    task.id = QStringLiteral("previous-user");
    task.video = video;
    task.image = image;
    task.deleteVideo = true;
    const QList<services::UploadTask> queued { task };
    awaitTask(services.tasks->addTasks(queued), "addTasks");
    ASSERT_EQ(services.tasks->tasks().size(), 1);

    RecordingLoginActions actions;
    screens::LoginPasswordState state(actions, QStringLiteral("erin@example.com"));
    state.passwordOnChange(QStringLiteral("secret"));
    bool emptyAtHome = false;
    // Each change notice stores whether the queue is empty at that moment, so after the press the
    // flag reflects the last change made to the queue.
    services.tasks->addListener([&] { emptyAtHome = services.tasks->tasks().isEmpty(); });
    awaitTask(state.loginPress(), "loginPress");
    ASSERT_EQ(actions.routes.size(), 1);
    EXPECT_EQ(actions.routes[0].destination, LoginDestination::home);
    EXPECT_TRUE(emptyAtHome);
    EXPECT_TRUE(services.tasks->tasks().isEmpty());
    // The file removal is waited for, up to 5 seconds, so it may finish after the press has
    // returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(video) && !QFile::exists(image); }, 5000));
    EXPECT_TRUE(codesOf(actions).isEmpty());
    // The login activity arrives after the press returns, hence the wait of up to 2 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !services.activityApi->logins.isEmpty(); }, 2000));
    ASSERT_EQ(services.activityApi->logins.size(), 1);
    // The record is split on '|': field 0 is the address, field 2 begins with 'windows ' and field
    // 3 is the user id 'user-1'. Field 1 is not checked.
    const auto fields = services.activityApi->logins[0].split('|');
    EXPECT_EQ(fields[0], QStringLiteral("erin@example.com"));
    EXPECT_TRUE(fields[2].startsWith(QStringLiteral("windows ")));
    EXPECT_EQ(fields[3], QStringLiteral("user-1"));
}

TEST(LoginPasswordState, BackAndForgotCarryTheAddress)
{
    SigninServices services;
    RecordingLoginActions actions;
    screens::LoginPasswordState state(actions, QStringLiteral("erin@example.com"));
    // The back key returns false and routes to the e-mail page. The forgot press then routes to
    // the forgot page, and both routes carry the page's address.
    EXPECT_FALSE(awaitTask(state.onBackKey(), "onBackKey"));
    awaitTask(state.forgetPress(), "forgetPress");
    ASSERT_EQ(actions.routes.size(), 2);
    EXPECT_EQ(actions.routes[0].destination, LoginDestination::emailPage);
    EXPECT_EQ(actions.routes[1].destination, LoginDestination::forgotPage);
    for (const auto& route : actions.routes) {
        EXPECT_EQ(route.email, QStringLiteral("erin@example.com"));
    }
}

TEST(LoginForgotState, ResetRequestAndItsErrors)
{
    struct Case {
        const char* name;
        bool connected;
        const char* text;
        std::optional<bool> answer;
        QList<int> codes;
        bool sent;
    };
    // Offline is checked before the address, so 'not an address' while offline gives 202 rather
    // than 200. The sent address is trimmed and paired with 'en'. A refusal and no answer both
    // give 204, although the request was sent.
    const Case cases[] = {
        { "offline before the address check", false, "not an address", true, { 202 }, false },
        { "invalid address", true, "erin@", true, { 200 }, false },
        { "refused", true, " erin@example.com ", false, { 204 }, true },
        { "no answer", true, "erin@example.com", std::nullopt, { 204 }, true },
        { "sent", true, " erin@example.com ", true, {}, true },
    };
    for (const auto& c : cases) {
        SigninServices services;
        services.network->connected = c.connected;
        services.authApi->resetAnswer = c.answer;
        RecordingLoginActions actions;
        // Built with the chain's address, so the reset button is enabled before anything is typed.
        screens::LoginForgotState state(actions, QStringLiteral("chain@example.com"));
        EXPECT_TRUE(state.resetEnabled());
        state.emailOnChange(QString::fromUtf8(c.text));
        awaitTask(state.resetPress(), "resetPress");
        EXPECT_EQ(codesOf(actions), c.codes) << c.name;
        EXPECT_EQ(services.authApi->resets.size(), c.sent ? 1 : 0) << c.name;
        if (c.sent) {
            EXPECT_EQ(services.authApi->resets[0], QStringLiteral("erin@example.com|en")) << c.name;
        }
        // An empty code list marks the one successful row.
        if (c.codes.isEmpty()) {
            // The success notice, then back to the password page with the address the chain carried.
            EXPECT_EQ(actions.messages.size(), 1) << c.name;
            ASSERT_EQ(actions.routes.size(), 1) << c.name;
            EXPECT_EQ(actions.routes[0].destination, LoginDestination::passwordPage);
            EXPECT_EQ(actions.routes[0].email, QStringLiteral("chain@example.com"));
        } else {
            EXPECT_TRUE(actions.routes.isEmpty()) << c.name;
        }
    }

    SigninServices services;
    RecordingLoginActions actions;
    screens::LoginForgotState state(actions, QStringLiteral("chain@example.com"));
    // Whitespace alone disables the reset button, unlike the password field, where spaces count.
    state.emailOnChange(QStringLiteral("   "));
    EXPECT_FALSE(state.resetEnabled());
}

} // namespace
