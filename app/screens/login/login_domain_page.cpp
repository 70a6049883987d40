/*
 * Builds the company-domain page on the shared login layout and binds it to LoginDomainState. The
 * field's text goes to the state, the login button calls its loginPress, and the state's onChanged
 * callback turns the button on or off. The page serves as both the state's actions and its single
 * sign-on bridge opener. The unknown-domain link pushes an alert whose button clears the stack
 * down to a fresh e-mail page.
 */
#include "app/screens/login/login_domain_page.h"

#include "app/screens/guard/alert_page_dialog.h"
#include "app/screens/login/login_email_page.h"
#include "app/screens/login/login_sso_page.h"
#include "app/services/localization/localization.h"
#include "app/views/common/semantics.h"
#include "platform/engine/navigation/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vandrel::screens {

using services::translate;

LoginDomainPage::LoginDomainPage()
    : LoginPage(QStringLiteral("login_domain_page"), translate(QStringLiteral("login_domain_page__title")),
        QStringLiteral("login_domain_page__back_button"))
    , m_state(std::make_unique<LoginDomainState>(*this, *this))
{
    auto* column = this->column();
    auto* logo = new QLabel;
    logo->setPixmap(QPixmap(QStringLiteral(":/assets/login_logo.png")));
    setSemanticsLabel(logo, QStringLiteral("login_domain_page__logo"));
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addWidget(textLabel(translate(QStringLiteral("login_domain_page__app_slogan")), 18,
        QStringLiteral("login_domain_page__app_slogan")));

    auto* field = textField(translate(QStringLiteral("login_domain_page__domain_input_label")),
        QStringLiteral("login_domain_page__domain_input"), column);
    // Asks for URL characters with no prediction or automatic capitals, since the text is a domain
    // label.
    field->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    // The suffix stands after the typed label, inside the field, and is not part of the text.
    auto* suffix = new QLabel(m_state->domainSuffix(), field);
    suffix->setObjectName(QStringLiteral("login_domain_page__domain_suffix"));
    suffix->setStyleSheet(QStringLiteral("color: #828282;"));
    QFont suffixFont = suffix->font();
    suffixFont.setPixelSize(16);
    suffix->setFont(suffixFont);
    suffix->adjustSize();
    const int suffixWidth = suffix->width();
    // The right text margin keeps typed text from running under the suffix: the suffix's width
    // plus a 6-pixel gap.
    field->setTextMargins(0, 0, suffixWidth + 6, 0);
    // Placed once from the sizes the field has now: a 320-wide field and an 80-wide suffix put it
    // at x 236, and it is centred vertically on the field's minimum height.
    suffix->move(field->width() - suffixWidth - 4, (field->minimumHeight() - suffix->height()) / 2);
    connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { m_state->setText(text); });

    auto* unknownRow = new QWidget;
    // A fixed 320-pixel row with a leading stretch pushes the link to the row's right edge.
    unknownRow->setFixedWidth(320);
    auto* unknownLayout = new QHBoxLayout(unknownRow);
    unknownLayout->setContentsMargins(0, 0, 0, 0);
    unknownLayout->addStretch(1);
    auto* unknown = linkButton(translate(QStringLiteral("login_domain_page__unknown_domain_button_caption")),
        QStringLiteral("login_domain_page__unknown_domain_button"));
    connect(unknown, &QPushButton::clicked, this, &LoginDomainPage::unknownDomainPress);
    unknownLayout->addWidget(unknown);
    column->addWidget(unknownRow, 0, Qt::AlignHCenter);

    m_loginButton = filledButton(translate(QStringLiteral("login_domain_page__login_button_caption")),
        QStringLiteral("login_domain_page__login_button"));
    connect(m_loginButton, &QPushButton::clicked, this, [this] { m_state->loginPress(); });
    column->addWidget(m_loginButton, 0, Qt::AlignHCenter);

    // Set only after the button exists, since the callback uses m_loginButton; the next line
    // applies the initial state, which no change has reported.
    m_state->onChanged = [this] { setActive(m_loginButton, m_state->loginEnabled()); };
    setActive(m_loginButton, m_state->loginEnabled());
}

LoginDomainPage::~LoginDomainPage()
{
    // Cleared first because the state outlives this body while the page's parts are torn down, and
    // a late callback would otherwise reach them.
    m_state->onChanged = nullptr;
}

std::function<void()> LoginDomainPage::backHandler()
{
    // onBackKey's result is dropped; it is false on every path.
    return [this] { m_state->onBackKey(); };
}

QCoro::Task<std::optional<app_plugins::SsoBridgeResult>> LoginDomainPage::openSsoBridge(
    app_plugins::SsoBridgeRequest request)
{
    return pushSsoBridge(this, std::move(request));
}

void LoginDomainPage::unknownDomainPress()
{
    // With no navigator holding the page, the link does nothing.
    auto* navigator = engine::Navigator::of(this);
    if (navigator == nullptr) {
        return;
    }
    // Guarded because the alert's action runs later; if the navigator is gone by then, the button
    // does nothing.
    QPointer<engine::Navigator> guarded(navigator);
    auto* alert = new AlertPageDialog(translate(QStringLiteral("company_domain_dialog__title")),
        translate(QStringLiteral("company_domain_dialog__message")),
        translate(QStringLiteral("company_domain_dialog__back_to_login_button_caption")), [guarded] {
            if (guarded) {
                // Clears the whole stack, this page included, and starts over on an e-mail page
                // built with its default arguments.
                guarded->clearAndShowRoute(new LoginEmailPage());
            }
        });
    // The back action does nothing there; only the button leaves.
    navigator->pushRoute(alert, AlertPageDialog::routeOptions());
}

} // namespace vandrel::screens
