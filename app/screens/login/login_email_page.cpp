/*
 * Builds the e-mail login page on the shared login layout and wires it to LoginEmailState, which
 * owns the text and the actions. For the China region it adds a privacy checkbox and a sentence
 * whose two links go to the privacy policy and the user agreement. Elsewhere a 40-pixel gap takes
 * that row's place. The state's onChanged callback refreshes the login button. After an automatic
 * logout, the session-expired notice is shown once the page is up.
 */
#include "app/screens/login/login_email_page.h"

#include "app/screens/login/pending_login_routes.h"
#include "app/services/localization/localization.h"
#include "app/views/common/app_colors.h"
#include "app/views/common/link_sentence.h"
#include "app/views/common/semantics.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vandrel::screens {

using services::translate;

namespace {

// Link identifiers that map a clicked part of the sentence back to its action; parts with an empty
// link are plain text.
const QString kPrivacyPolicyLink = QStringLiteral("login_email_page__privacy_policy_link");
const QString kUserAgreementLink = QStringLiteral("login_email_page__user_agreement_link");

} // namespace

LoginEmailPage::LoginEmailPage(
    std::optional<QString> email, bool autoLogout, std::shared_ptr<platform::UrlLauncher> urlLauncher)
    : LoginPage(QStringLiteral("login_email_page"))
    , m_state(std::make_unique<LoginEmailState>(*this, std::move(email), autoLogout, std::move(urlLauncher)))
{
    auto* column = this->column();
    auto* logo = new QLabel;
    logo->setPixmap(QPixmap(QStringLiteral(":/assets/login_logo.png")));
    setSemanticsLabel(logo, QStringLiteral("login_email_page__logo"));
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addWidget(textLabel(
        translate(QStringLiteral("login_email_page__app_slogan")), 18, QStringLiteral("login_email_page__app_slogan")));

    m_field = textField(translate(QStringLiteral("login_email_page__email_input_label")),
        QStringLiteral("login_email_page__email_input"), column);
    // Filled from the state before textChanged is connected, so this first fill is not sent back
    // to the state.
    m_field->setText(m_state->text());
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) { m_state->setText(text); });

    if (m_state->isChina()) {
        auto* row = new QWidget;
        row->setFixedWidth(320);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        m_privacySwitch = new QCheckBox;
        setSemanticsLabel(m_privacySwitch, QStringLiteral("login_email_page__privacy_switch"));
        connect(m_privacySwitch, &QCheckBox::toggled, this, [this](bool on) { m_state->privacySwitchClick(on); });
        rowLayout->addWidget(m_privacySwitch, 0, Qt::AlignTop);
        const auto text = [](const char* key) { return translate(QString::fromLatin1(key)); };
        // Five parts alternate plain text and links: parts 2 and 4 carry the policy and agreement
        // links, and the rest are plain.
        auto* sentence = new LinkSentence(
            {
                { text("login_email_page__privacy_sentence_part_1"), {} },
                { text("login_email_page__privacy_sentence_part_2"), kPrivacyPolicyLink },
                { text("login_email_page__privacy_sentence_part_3"), {} },
                { text("login_email_page__privacy_sentence_part_4"), kUserAgreementLink },
                { text("login_email_page__privacy_sentence_part_5"), {} },
            },
            colors::blue());
        QFont font = sentence->font();
        font.setPixelSize(12);
        sentence->setFont(font);
        setSemanticsLabel(sentence, QStringLiteral("login_email_page__privacy_sentence"));
        // Any link other than the privacy policy is taken as the user agreement.
        connect(sentence, &LinkSentence::linkActivated, this, [this](const QString& link) {
            if (link == kPrivacyPolicyLink) {
                m_state->privacyPolicyClick();
            } else {
                m_state->privacyAgreementClick();
            }
        });
        rowLayout->addWidget(sentence, 1);
        column->addWidget(row, 0, Qt::AlignHCenter);
    } else {
        // Outside China no privacy row is built, and this gap sits in its place.
        column->addSpacing(40);
    }

    m_loginButton = filledButton(translate(QStringLiteral("login_email_page__login_button_caption")),
        QStringLiteral("login_email_page__login_button"));
    connect(m_loginButton, &QPushButton::clicked, this, [this] { m_state->loginPress(); });
    column->addWidget(m_loginButton, 0, Qt::AlignHCenter);
    column->addWidget(textLabel(translate(QStringLiteral("login_email_page__text_between_button")), 14,
        QStringLiteral("login_email_page__text_between_button")));
    auto* domainButton = linkButton(translate(QStringLiteral("login_email_page__company_domain_button_caption")),
        QStringLiteral("login_email_page__login_domain_button"));
    connect(domainButton, &QPushButton::clicked, this, [this] { m_state->loginDomainPress(); });
    column->addWidget(domainButton, 0, Qt::AlignHCenter);

    // Set after the button exists, because refresh uses m_loginButton; the direct call applies the
    // initial state.
    m_state->onChanged = [this] { refresh(); };
    refresh();

    if (m_state->autoLogout()) {
        // After the first frame, over the page that is already seen.
        QTimer::singleShot(0, this, [this] { showSessionExpiredNotice(this); });
    }
}

LoginEmailPage::~LoginEmailPage()
{
    // Cleared so a callback from the state during teardown does not reach a page being destroyed.
    m_state->onChanged = nullptr;
}

void LoginEmailPage::refresh()
{
    // The login button's active look follows the state's loginEnabled, which is all that refresh
    // updates.
    setActive(m_loginButton, m_state->loginEnabled());
}

} // namespace vandrel::screens
