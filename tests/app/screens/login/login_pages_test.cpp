// The login pages as widgets: what the state decides reaches the navigator.

#include "app/screens/login/login_email_page.h"
#include "app/screens/login/login_password_page.h"
#include "platform/engine/navigation/navigator.h"
#include "tests/support/navigator_page_test.h"
#include "tests/support/signin_services.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace vandrel;
using test_support::SigninServices;

namespace {

using LoginPages = test_support::NavigatorPageTest<SigninServices>;

TEST_F(LoginPages, ExpiredSessionNoticeOverThePrefilledAddress)
{
    m_navigator.pushRoute(new screens::LoginEmailPage(QStringLiteral("erin@example.com"), true));
    auto* field = waitFor<QLineEdit>(QStringLiteral("login_email_page__email_input"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("erin@example.com"));
    auto* button = waitFor<QPushButton>(QStringLiteral("login_email_page__login_button"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    // The auto-logout dialog's expired form: one button, no countdown.
    ASSERT_NE(waitFor<QLabel>(QStringLiteral("auto_logout_dialog__title")), nullptr);
    EXPECT_NE(m_navigator.findChild<QPushButton*>(QStringLiteral("auto_logout_dialog__ok_button")), nullptr);
    EXPECT_EQ(m_navigator.findChild<QPushButton*>(QStringLiteral("auto_logout_dialog__continue_button")), nullptr);
}

TEST_F(LoginPages, BackActionOfThePasswordPageReturnsToTheAddress)
{
    m_navigator.pushRoute(new screens::LoginEmailPage());
    auto* field = waitFor<QLineEdit>(QStringLiteral("login_email_page__email_input"));
    ASSERT_NE(field, nullptr);
    field->setText(QStringLiteral(" erin@example.com "));
    waitFor<QPushButton>(QStringLiteral("login_email_page__login_button"))->click();
    ASSERT_NE(waitFor(QStringLiteral("login_password_page")), nullptr);
    EXPECT_EQ(m_navigator.routeCount(), 1);

    // Escape is refused by the page, which goes back on its own.
    EXPECT_TRUE(m_navigator.handleBackAction());
    auto* back = waitFor<QLineEdit>(QStringLiteral("login_email_page__email_input"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->text(), QStringLiteral("erin@example.com"));
    EXPECT_EQ(m_navigator.routeCount(), 1);
}

TEST_F(LoginPages, PasswordToggleAndButton)
{
    m_navigator.pushRoute(new screens::LoginPasswordPage(QStringLiteral("erin@example.com")));
    auto* field = waitFor<QLineEdit>(QStringLiteral("login_password_page__password_input"));
    auto* login = waitFor<QPushButton>(QStringLiteral("login_password_page__login_button"));
    ASSERT_TRUE(field != nullptr && login != nullptr);
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(login->isEnabled());
    field->setText(QStringLiteral(" "));
    EXPECT_TRUE(login->isEnabled());
    waitFor<QPushButton>(QStringLiteral("login_password_page__toggle_password_button"))->click();
    EXPECT_EQ(field->echoMode(), QLineEdit::Normal);
}

} // namespace
