// The company-domain page: its logic below the widget, and the page with its alert page in a navigator.

#include "app/screens/login/login_domain_page.h"
#include "app/screens/login/login_domain_state.h"
#include "app/screens/login/login_email_page.h"
#include "platform/engine/navigation/navigator.h"
#include "tests/app/plugins/sso_bridge/sso_flow_fakes.h"
#include "tests/support/await_task.h"
#include "tests/support/navigator_page_test.h"

#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using vandrel::test_support::awaitTask;

using namespace vandrel;
using screens::LoginDestination;
using services::CheckIdpGrantType;
using services::CheckIdpResult;
using sso_tests::ScriptedOpener;
using sso_tests::SsoServices;
using test_support::RecordingLoginActions;

namespace {

// Checks the hostname sent to the single sign-on lookup. The typed text is trimmed of surrounding
// whitespace, and the suffix is appended even when the text already ends with it.
TEST(LoginDomainState, SendsTheTrimmedLabelWithTheSuffixAppendedAsIs)
{
    struct Case {
        const char* flavor;
        const char* typed;
        const char* hostname;
    };
    // Both flavors give the same suffix here. The second case shows there is no de-duplication:
    // acme.localcloud.test becomes acme.localcloud.test.localcloud.test.
    const Case cases[] = {
        { "GlobalDev", " acme ", "acme.localcloud.test" },
        { "GlobalDev", "acme.localcloud.test", "acme.localcloud.test.localcloud.test" },
        { "ChinaDev", "\tacme", "acme.localcloud.test" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The state's lookup is expected to reach this object's fake ssoApi, which records each
        // domain asked for.
        SsoServices services(QString::fromLatin1(c.flavor));
        RecordingLoginActions actions;
        ScriptedOpener opener;
        screens::LoginDomainState state(actions, opener);
        state.setText(QString::fromLatin1(c.typed));
        awaitTask(state.loginPress(), "loginPress");
        EXPECT_EQ(services.ssoApi->domains, QStringList { QString::fromLatin1(c.hostname) });
        // No provider for the host: the page stays with error 207.
        ASSERT_EQ(actions.errors.size(), 1);
        EXPECT_EQ(actions.errors.front().code, 207);
        EXPECT_TRUE(actions.routes.isEmpty());
    }
}

// Each case scripts the lookup, so that it either throws or returns a provider, and scripts the
// answer to the message dialog. It then checks the exact sequence of UI events the state asks for
// and how many times the opener was asked to start a sign-on.
TEST(LoginDomainState, LookupOutcomesKeepTheUserOnThePageUnlessSingleSignOnRuns)
{
    struct Case {
        const char* name;
        bool lookupThrows;
        bool troubleshoot;
        std::optional<CheckIdpResult> idp;
        QStringList events;
        size_t opened;
    };
    // A code-flow provider with no URL and a name the state does not handle; it ends in error 207.
    const CheckIdpResult unknownCodeFlow { CheckIdpGrantType::OAuthCodeFlow, QStringLiteral("oidc.other"), std::nullopt,
        std::nullopt };
    // An implicit provider with a login URL. The opener is asked once, and its cancelled outcome
    // adds no event after the lookup's own.
    const CheckIdpResult implicit { CheckIdpGrantType::OAuthImplicit, QStringLiteral("oidc.any"),
        QStringLiteral("https://idp.example/login?state=s"), std::nullopt };
    // Every press first dismisses the keyboard and shows busy, then shows idle once the lookup
    // ends, whatever its outcome.
    const QStringList lookup { QStringLiteral("dismissKeyboard"), QStringLiteral("busy"), QStringLiteral("idle") };
    const Case cases[] = {
        { "service down, ignored", true, false, std::nullopt, lookup + QStringList { QStringLiteral("message") }, 0 },
        { "service down, troubleshooting", true, true, std::nullopt,
            lookup + QStringList { QStringLiteral("message"), QStringLiteral("troubleshooting") }, 0 },
        { "provider outside the table", false, false, unknownCodeFlow,
            lookup + QStringList { QStringLiteral("error 207") }, 0 },
        { "single sign-on cancelled", false, false, implicit, lookup, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SsoServices services;
        services.ssoApi->domainThrows = c.lookupThrows;
        services.ssoApi->domainIdp = c.idp;
        RecordingLoginActions actions;
        // True makes the message dialog answer with the troubleshooting choice, which adds a
        // troubleshooting event.
        actions.messageAnswer = c.troubleshoot;
        ScriptedOpener opener;
        screens::LoginDomainState state(actions, opener);
        state.setText(QStringLiteral("acme"));
        awaitTask(state.loginPress(), "loginPress");
        EXPECT_EQ(actions.events, c.events);
        EXPECT_EQ(opener.requests.size(), c.opened);
        // No case leaves the page.
        EXPECT_TRUE(actions.routes.isEmpty());
    }

    // Blanks enable the button (they are trimmed only when sent); back always lands on an empty e-mail page.
    SsoServices services;
    RecordingLoginActions actions;
    ScriptedOpener opener;
    screens::LoginDomainState state(actions, opener);
    EXPECT_FALSE(state.loginEnabled());
    state.setText(QStringLiteral(" "));
    EXPECT_TRUE(state.loginEnabled());
    // Empty text disables the button again, so only a string with no characters at all counts as
    // empty.
    state.setText(QString());
    EXPECT_FALSE(state.loginEnabled());
    state.setText(QStringLiteral("acme"));
    // The back key returns false and routes to the e-mail page itself, carrying no e-mail address
    // over.
    EXPECT_FALSE(state.onBackKey());
    ASSERT_EQ(actions.routes.size(), 1);
    EXPECT_EQ(actions.routes.front().destination, LoginDestination::emailPage);
    EXPECT_TRUE(actions.routes.front().email.isEmpty());
}

using LoginDomainPageTest = test_support::NavigatorPageTest<SsoServices>;

// Drives the real pages in a navigator: from the e-mail page to the domain page, then to the
// unknown-domain alert, whose confirm leaves a fresh e-mail page as the only route.
TEST_F(LoginDomainPageTest, UnknownDomainAlertLeavesOnlyAnEmptyEmailPage)
{
    m_navigator.pushRoute(new screens::LoginEmailPage(QStringLiteral("erin@example.com")));
    waitFor<QPushButton>(QStringLiteral("login_email_page__login_domain_button"))->click();
    ASSERT_NE(waitFor(QStringLiteral("login_domain_page")), nullptr);
    // The suffix label shows the configured domain suffix with its leading dot.
    EXPECT_EQ(waitFor<QLabel>(QStringLiteral("login_domain_page__domain_suffix"))->text(),
        QStringLiteral(".localcloud.test"));
    auto* login = waitFor<QPushButton>(QStringLiteral("login_domain_page__login_button"));
    EXPECT_FALSE(login->isEnabled());
    waitFor<QLineEdit>(QStringLiteral("login_domain_page__domain_input"))->setText(QStringLiteral("acme"));
    // The button's enabled state follows the input field's text.
    EXPECT_TRUE(login->isEnabled());

    waitFor<QPushButton>(QStringLiteral("login_domain_page__unknown_domain_button"))->click();
    ASSERT_NE(waitFor(QStringLiteral("alert_page_dialog__title")), nullptr);
    // Two routes are present while the alert is up; confirming it leaves one.
    EXPECT_EQ(m_navigator.routeCount(), 2);
    // The back action does nothing on the alert page.
    EXPECT_TRUE(m_navigator.handleBackAction());
    EXPECT_EQ(m_navigator.routeCount(), 2);
    waitFor<QPushButton>(QStringLiteral("alert_page_dialog__confirm_button"))->click();
    auto* email = waitFor<QLineEdit>(QStringLiteral("login_email_page__email_input"));
    ASSERT_NE(email, nullptr);
    EXPECT_TRUE(email->text().isEmpty());
    EXPECT_EQ(m_navigator.routeCount(), 1);
    // Nothing to return to from here.
    EXPECT_FALSE(m_navigator.handleBackAction());
}

TEST_F(LoginDomainPageTest, BackFromTheDomainPageLandsOnAnEmptyEmailPage)
{
    m_navigator.pushRoute(new screens::LoginEmailPage(QStringLiteral("erin@example.com")));
    waitFor<QPushButton>(QStringLiteral("login_email_page__login_domain_button"))->click();
    ASSERT_NE(waitFor(QStringLiteral("login_domain_page")), nullptr);
    // The back action is handled here. It swaps the domain page for a new, empty e-mail page
    // instead of returning to the pre-filled one.
    EXPECT_TRUE(m_navigator.handleBackAction());
    auto* email = waitFor<QLineEdit>(QStringLiteral("login_email_page__email_input"));
    ASSERT_NE(email, nullptr);
    EXPECT_TRUE(email->text().isEmpty());
    EXPECT_EQ(m_navigator.routeCount(), 1);
}

} // namespace
