/*
 * Builds the password page: a greeting from the state, a masked password field with an eye toggle
 * over its right edge, a forgot-password link and the login button. Clicks, edits and Return go to
 * LoginPasswordState. Its onChanged calls refresh, which takes the echo mode, the eye icon and the
 * button's activity from the state. Back presses reach the state's onBackKey through a
 * QPointer-guarded handler.
 */
#include "app/screens/login/login_password_page.h"

#include "app/screens/login/login_icons.h"
#include "app/services/localization/localization.h"
#include "app/views/common/app_colors.h"
#include "app/views/common/return_key_press.h"
#include "app/views/common/semantics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vandrel::screens {

using services::translate;

LoginPasswordPage::LoginPasswordPage(QString email)
    : LoginPage(QStringLiteral("login_password_page"), translate(QStringLiteral("login_password_page__title")),
        QStringLiteral("login_password_page__back_button"))
    , m_state(std::make_unique<LoginPasswordState>(*this, std::move(email)))
{
    auto* column = this->column();
    column->addWidget(textLabel(m_state->greeting(), 24, QStringLiteral("login_password_page__greeting_line_1")));
    column->addWidget(textLabel(translate(QStringLiteral("login_password_page__greeting_line_2")), 16,
        QStringLiteral("login_password_page__greeting_line_2")));
    column->addSpacing(12);

    m_field = textField(translate(QStringLiteral("login_password_page__password_input_label")),
        QStringLiteral("login_password_page__password_input"), column);
    // No completion or spelling help reaches a password field.
    m_field->setInputMethodHints(
        Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    // Appends to the style sheet set by textField so that its underline rules stay.
    m_field->setStyleSheet(m_field->styleSheet() + QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
    m_field->setFixedHeight(36);
    // A right margin of 28 keeps typed text clear of the 28-pixel toggle laid over the field.
    m_field->setTextMargins(0, 0, 28, 0);
    m_toggle = new QPushButton(m_field);
    m_toggle->setFlat(true);
    m_toggle->setCursor(Qt::PointingHandCursor);
    m_toggle->setIconSize(QSize(20, 20));
    m_toggle->setFixedSize(28, 28);
    // textField fixes the width at 320, so x is 292, and y of 4 centres 28 pixels in the 36-pixel
    // height.
    m_toggle->move(m_field->width() - 28, 4);
    // A keyboard user reaches it by Tab right after the field and shows or hides the password with
    // Space or Return. A click leaves the focus in the field, so that typing goes on into it and
    // Return still signs in.
    m_toggle->setFocusPolicy(Qt::TabFocus);
    ReturnKeyPress::attach(m_toggle);
    m_toggle->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"
                                           "QPushButton:focus { border: 1px solid #9e9e9e; border-radius: 4px; }"));
    setSemanticsLabel(m_toggle, QStringLiteral("login_password_page__toggle_password_button"));
    connect(m_toggle, &QPushButton::clicked, this, [this] { m_state->passwordHideToggle(); });
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) { m_state->passwordOnChange(text); });
    // Return in the field does what the login button does, and only while that button is active.
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (m_state->loginEnabled()) {
            m_state->loginPress();
        }
    });

    // A row as wide as the column with a leading stretch puts the link at the right edge, under
    // the field.
    auto* forgotRow = new QWidget;
    forgotRow->setFixedWidth(320);
    auto* forgotLayout = new QHBoxLayout(forgotRow);
    forgotLayout->setContentsMargins(0, 0, 0, 0);
    forgotLayout->addStretch(1);
    auto* forgot = linkButton(translate(QStringLiteral("login_password_page__forgot_password_button_caption")),
        QStringLiteral("login_password_page__forgot_password_button"));
    connect(forgot, &QPushButton::clicked, this, [this] { m_state->forgetPress(); });
    forgotLayout->addWidget(forgot);
    column->addWidget(forgotRow, 0, Qt::AlignHCenter);

    m_loginButton = filledButton(translate(QStringLiteral("login_password_page__login_button_caption")),
        QStringLiteral("login_password_page__login_button"));
    connect(m_loginButton, &QPushButton::clicked, this, [this] { m_state->loginPress(); });
    column->addWidget(m_loginButton, 0, Qt::AlignHCenter);

    // Hooked up after every widget exists, since refresh reads the field, the toggle and the
    // button.
    m_state->onChanged = [this] { refresh(); };
    refresh();
}

LoginPasswordPage::~LoginPasswordPage()
{
    // Cleared so the state, destroyed after this body, cannot call refresh on a page being torn
    // down.
    m_state->onChanged = nullptr;
}

std::function<void()> LoginPasswordPage::backHandler()
{
    // The QPointer makes the handler do nothing once the page is gone.
    return [page = QPointer(this)] {
        if (page != nullptr) {
            page->m_state->onBackKey();
        }
    };
}

// Example: hidden gives the Password echo mode and the crossed-out eye; not hidden shows the text
// and the open eye.
void LoginPasswordPage::refresh()
{
    const bool hidden = m_state->passwordHidden();
    m_field->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    m_toggle->setIcon(login_icons::eye(20, colors::grey(), hidden));
    setActive(m_loginButton, m_state->loginEnabled());
}

} // namespace vandrel::screens
