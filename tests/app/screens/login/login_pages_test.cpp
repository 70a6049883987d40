// The login pages as widgets: what the state decides reaches the navigator.

#include "app/screens/login/login_email_page.h"
#include "app/screens/login/login_password_page.h"
#include "platform/engine/navigation/navigator.h"
#include "tests/app/screens/recording_url_launcher.h"
#include "tests/support/navigator_page_test.h"
#include "tests/support/qt_printers.h"
#include "tests/support/signin_services.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace vandrel;
using test_support::RecordingUrlLauncher;
using test_support::SigninServices;

namespace {

using LoginPages = test_support::NavigatorPageTest<SigninServices>;

TEST_F(LoginPages, ExpiredSessionNoticeOverThePrefilledAddress)
{
    // With the address given and the flag true, the page opens prefilled and shows the auto-logout
    // dialog.
    m_navigator.pushRoute(new screens::LoginEmailPage(QStringLiteral("erin@example.com"), true));
    auto* field = waitFor<QLineEdit>(QStringLiteral("login_email_page__email_input"));
    // ASSERT stops the test here if the field never appears, rather than dereferencing null on the
    // next line.
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("erin@example.com"));
    auto* button = waitFor<QPushButton>(QStringLiteral("login_email_page__login_button"));
    ASSERT_NE(button, nullptr);
    // The button is enabled at once because the address is already filled in.
    EXPECT_TRUE(button->isEnabled());
    // The auto-logout dialog's expired form: one button, no countdown.
    ASSERT_NE(waitFor<QLabel>(QStringLiteral("auto_logout_dialog__title")), nullptr);
    // findChild is enough here without waiting: once the title exists the dialog is built. The
    // absent continue button marks the expired form.
    EXPECT_NE(m_navigator.findChild<QPushButton*>(QStringLiteral("auto_logout_dialog__ok_button")), nullptr);
    EXPECT_EQ(m_navigator.findChild<QPushButton*>(QStringLiteral("auto_logout_dialog__continue_button")), nullptr);
}

TEST_F(LoginPages, BackActionOfThePasswordPageReturnsToTheAddress)
{
    m_navigator.pushRoute(new screens::LoginEmailPage());
    auto* field = waitFor<QLineEdit>(QStringLiteral("login_email_page__email_input"));
    ASSERT_NE(field, nullptr);
    // The surrounding spaces are expected to be trimmed: the field shows the bare address after
    // going back.
    field->setText(QStringLiteral(" erin@example.com "));
    waitFor<QPushButton>(QStringLiteral("login_email_page__login_button"))->click();
    // Without a type, waitFor looks up any object carrying the password page's name.
    ASSERT_NE(waitFor(QStringLiteral("login_password_page")), nullptr);
    // Still one route: the password page replaced the e-mail page rather than stacking on it.
    EXPECT_EQ(m_navigator.routeCount(), 1);

    // Escape is refused by the page, which goes back on its own.
    EXPECT_TRUE(m_navigator.handleBackAction());
    auto* back = waitFor<QLineEdit>(QStringLiteral("login_email_page__email_input"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->text(), QStringLiteral("erin@example.com"));
    // Going back replaced the route again, so the count stays at one.
    EXPECT_EQ(m_navigator.routeCount(), 1);
}

TEST_F(LoginPages, PasswordToggleAndButton)
{
    m_navigator.pushRoute(new screens::LoginPasswordPage(QStringLiteral("erin@example.com")));
    auto* field = waitFor<QLineEdit>(QStringLiteral("login_password_page__password_input"));
    auto* login = waitFor<QPushButton>(QStringLiteral("login_password_page__login_button"));
    ASSERT_TRUE(field != nullptr && login != nullptr);
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    // The button is disabled only while the field is empty; a single space already enables it.
    EXPECT_FALSE(login->isEnabled());
    field->setText(QStringLiteral(" "));
    EXPECT_TRUE(login->isEnabled());
    waitFor<QPushButton>(QStringLiteral("login_password_page__toggle_password_button"))->click();
    EXPECT_EQ(field->echoMode(), QLineEdit::Normal);
}

// The show/hide button is the Tab stop after the password field, and every way a keyboard or an
// assistive tool presses it flips what the field shows.
TEST_F(LoginPages, PasswordToggleIsReachedByTabAndPressedByKeysAndAssistiveTools)
{
    m_navigator.pushRoute(new screens::LoginPasswordPage(QStringLiteral("erin@example.com")));
    auto* field = waitFor<QLineEdit>(QStringLiteral("login_password_page__password_input"));
    auto* toggle = waitFor<QPushButton>(QStringLiteral("login_password_page__toggle_password_button"));
    ASSERT_TRUE(field != nullptr && toggle != nullptr);
    // The window must be active for setFocus and the key events to take effect.
    QApplication::setActiveWindow(&m_navigator);
    field->setFocus();
    // Focus arrives asynchronously, so the test waits for it up to the hang limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, test_support::kHangMs));
    QTest::keyClick(field, Qt::Key_Tab);
    // Tab from the password field must land on the toggle, making it the next stop in the focus
    // chain.
    ASSERT_EQ(QApplication::focusWidget(), toggle);

    // key turns a key into a no-argument action, so every case fits the same std::function.
    const auto key = [toggle](Qt::Key pressed) { return [toggle, pressed] { QTest::keyClick(toggle, pressed); }; };
    const auto assistivePress = [toggle] {
        // An ASSERT inside a void lambda returns only from the lambda, so a missing action
        // interface fails the case without ending the loop.
        auto* actions = QAccessible::queryAccessibleInterface(toggle)->actionInterface();
        ASSERT_NE(actions, nullptr);
        actions->doAction(QAccessibleActionInterface::pressAction());
    };
    struct Case {
        const char* how;
        std::function<void()> press;
    };
    const QList<Case> cases {
        { "Space", key(Qt::Key_Space) },
        { "Return", key(Qt::Key_Return) },
        { "Enter", key(Qt::Key_Enter) },
        { "assistive press", assistivePress },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.how);
        // Each check compares against the previous mode because every press flips it, so the four
        // presses alternate between Password and Normal.
        const auto before = field->echoMode();
        test.press();
        // An assistive tool's press shows the button down before it clicks.
        EXPECT_TRUE(QTest::qWaitFor([&] { return field->echoMode() != before; }, test_support::kHangMs));
    }
}

// A click on the show/hide button between keys leaves the focus in the field: what follows is typed
// into the password, a Space included, and Return signs in with it rather than pressing the button.
TEST_F(LoginPages, ClickingThePasswordToggleLeavesTypingAndReturnToTheField)
{
    // The refused answer ends sign-in in an error dialog, which gives the test a visible point to
    // wait for.
    m_services.auth->signInResult = services::AuthHandlerSignInResult::userOrPasswordWrong;
    m_navigator.pushRoute(new screens::LoginPasswordPage(QStringLiteral("erin@example.com")));
    auto* field = waitFor<QLineEdit>(QStringLiteral("login_password_page__password_input"));
    auto* toggle = waitFor<QPushButton>(QStringLiteral("login_password_page__toggle_password_button"));
    ASSERT_TRUE(field != nullptr && toggle != nullptr);
    QApplication::setActiveWindow(&m_navigator);
    // There is no setFocus here: the test expects the password field to take focus by itself once
    // the window is active.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, test_support::kHangMs));

    // Keys go to whatever widget holds focus, so if the click had moved focus onto the toggle, the
    // text would miss the field.
    const auto typeKeys = [](const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); };
    typeKeys(QStringLiteral("secr"));
    // As the window system delivers a click: at a point of the window, through the toolkit's focus rules.
    QTest::mouseClick(
        m_navigator.windowHandle(), Qt::LeftButton, {}, toggle->mapTo(&m_navigator, toggle->rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->echoMode() == QLineEdit::Normal; }, test_support::kHangMs));
    // The click flipped the echo mode but left the focus in the field.
    EXPECT_EQ(QApplication::focusWidget(), field);
    typeKeys(QStringLiteral("et 1"));
    // "secr" and "et 1" join with the space inside the field, showing the space did not press the
    // toggle.
    EXPECT_EQ(field->text(), QStringLiteral("secret 1"));
    EXPECT_EQ(field->echoMode(), QLineEdit::Normal);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_NE(waitFor<QLabel>(QStringLiteral("error_dialog__title")), nullptr);
    // Sign-ins are recorded as "address|password"; the single entry shows Return submitted once,
    // with the full text.
    EXPECT_EQ(m_services.auth->signIns, QStringList { QStringLiteral("erin@example.com|secret 1") });
    // Submitting leaves the echo mode as the toggle set it.
    EXPECT_EQ(field->echoMode(), QLineEdit::Normal);
}

// The email page built under these services shows the privacy switch and the two consent links
// tested below.
struct ChinaSigninServices : SigninServices {
    ChinaSigninServices()
        : SigninServices(QStringLiteral("ChinaDev"))
    {
    }
};

using ChinaLoginPages = test_support::NavigatorPageTest<ChinaSigninServices>;

// The consent links are controls of their own: a keyboard user reaches them with Tab after the
// switch, and a key or an assistive tool's press opens the right document.
TEST_F(ChinaLoginPages, ConsentLinksAreReachedByTabAndPressedByKeysAndAssistiveTools)
{
    const QString policy = QStringLiteral("login_email_page__privacy_policy_link");
    const QString agreement = QStringLiteral("login_email_page__user_agreement_link");
    auto launcher = std::make_shared<RecordingUrlLauncher>();
    // The launcher is injected so that opened links are recorded in `launched` instead of being
    // opened.
    m_navigator.pushRoute(new screens::LoginEmailPage(std::nullopt, false, launcher));
    auto* consent = waitFor<QCheckBox>(QStringLiteral("login_email_page__privacy_switch"));
    ASSERT_NE(consent, nullptr);
    QApplication::setActiveWindow(&m_navigator);
    // Tabbing needs a starting point, so the test waits until some widget holds focus.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, test_support::kHangMs));

    QStringList stops;
    // Six Tab presses record the stops from wherever focus began. The switch must be among them,
    // followed directly by the policy link and then the agreement link.
    for (int press = 0; press < 6; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        stops << QApplication::focusWidget()->objectName();
    }
    const auto at = stops.indexOf(consent->objectName());
    // The joined stops are printed on failure to show the actual focus order.
    ASSERT_GE(at, 0) << qPrintable(stops.join(QLatin1Char(' ')));
    EXPECT_EQ(stops.mid(at, 3), QStringList({ consent->objectName(), policy, agreement }))
        << qPrintable(stops.join(QLatin1Char(' ')));

    const auto key = [](Qt::Key pressed) {
        return [pressed](QAbstractButton* link) {
            // Focus is set first, so the key reaches the link as it would for a keyboard user.
            link->setFocus();
            QTest::keyClick(link, pressed);
        };
    };
    const auto assistivePress = [](QAbstractButton* link) {
        auto* actions = QAccessible::queryAccessibleInterface(link)->actionInterface();
        ASSERT_NE(actions, nullptr);
        actions->doAction(QAccessibleActionInterface::pressAction());
    };
    struct Case {
        QString link;
        std::function<void(QAbstractButton*)> press;
        QString document;
    };
    // Each case names the link, how it is pressed, and the path suffix the opened URL must have.
    // Together the cases cover Space, Return, Enter and the assistive press.
    const QList<Case> cases {
        { policy, key(Qt::Key_Space), QStringLiteral("/policies/privacy-policy-v20211201-capture.html") },
        { agreement, key(Qt::Key_Return), QStringLiteral("/policies/user-agreement-v220211201-capture.html") },
        { agreement, key(Qt::Key_Enter), QStringLiteral("/policies/user-agreement-v220211201-capture.html") },
        { policy, assistivePress, QStringLiteral("/policies/privacy-policy-v20211201-capture.html") },
        { agreement, assistivePress, QStringLiteral("/policies/user-agreement-v220211201-capture.html") },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.link.toStdString());
        auto* link = m_navigator.findChild<QAbstractButton*>(test.link);
        ASSERT_NE(link, nullptr);
        auto* accessible = QAccessible::queryAccessibleInterface(link);
        ASSERT_NE(accessible, nullptr);
        // Each link's accessible name is expected to equal its object name.
        EXPECT_EQ(accessible->text(QAccessible::Name), test.link);
        // Cleared for each case, so the size check below counts only this press: exactly one
        // launch.
        launcher->launched.clear();
        test.press(link);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !launcher->launched.isEmpty(); }, test_support::kHangMs));
        ASSERT_EQ(launcher->launched.size(), 1);
        // Only the path's ending is compared, so the host and query of the URL are not pinned.
        EXPECT_TRUE(launcher->launched.first().path().endsWith(test.document))
            << qPrintable(launcher->launched.first().toString());
    }
}

} // namespace
