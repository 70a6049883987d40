/*
 * Builds the forgot-password page: a fixed-width message, an address field prefilled from the
 * state, and the reset button. Edits and clicks go to LoginForgotState, whose onChanged redraws
 * the button's activity. The back chevron and the navigator's refused back both run backHandler,
 * which forwards to the state's onBackKey.
 */
#include "app/screens/login/login_forgot_page.h"

#include "app/services/localization/localization.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vandrel::screens {

using services::translate;

LoginForgotPage::LoginForgotPage(QString email)
    : LoginPage(QStringLiteral("login_forgot_page"), translate(QStringLiteral("login_forgot_page__title")),
        QStringLiteral("login_forgot_page__back_button"))
    , m_state(std::make_unique<LoginForgotState>(*this, std::move(email)))
{
    auto* column = this->column();
    auto* message = textLabel(
        translate(QStringLiteral("login_forgot_page__message")), 20, QStringLiteral("login_forgot_page__message"));
    // Half the window's width.
    message->setFixedWidth(480);
    column->addWidget(message, 0, Qt::AlignHCenter);
    column->addSpacing(12);

    m_field = textField(translate(QStringLiteral("login_forgot_page__email_input_label")),
        QStringLiteral("login_forgot_page__email_input"), column);
    m_field->setText(m_state->text());
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) { m_state->emailOnChange(text); });

    column->addSpacing(12);
    m_resetButton = filledButton(translate(QStringLiteral("login_forgot_page__forgot_password_button_caption")),
        QStringLiteral("login_forgot_page__forgot_password_button"));
    connect(m_resetButton, &QPushButton::clicked, this, [this] { m_state->resetPress(); });
    column->addWidget(m_resetButton, 0, Qt::AlignHCenter);

    // Hooked up only after every widget exists, since refresh reads m_resetButton.
    m_state->onChanged = [this] { refresh(); };
    refresh();
}

LoginForgotPage::~LoginForgotPage()
{
    // Cleared so that nothing still reaching the state calls refresh on a page being torn down.
    m_state->onChanged = nullptr;
}

std::function<void()> LoginForgotPage::backHandler()
{
    // The QPointer lets the handler outlive the page; once the page is gone it does nothing.
    return [page = QPointer(this)] {
        if (page != nullptr) {
            page->m_state->onBackKey();
        }
    };
}

void LoginForgotPage::refresh()
{
    setActive(m_resetButton, m_state->resetEnabled());
}

} // namespace vandrel::screens
