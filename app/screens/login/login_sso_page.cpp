/*
 * Builds the single-sign-on login page and its LoginSsoState, with the page serving as both the
 * state's actions and its bridge opener. The buttons forward to the state, and openSsoBridge
 * pushes the bridge screen through pushSsoBridge and hands its result back to the state's flow. On
 * the first show only, an organisation that allows single sign-on alone gets the bridge opened
 * without a press.
 */
#include "app/screens/login/login_sso_page.h"

#include "app/plugins/sso_bridge/sso_bridge.h"
#include "app/services/config/app_config.h"
#include "app/services/localization/localization.h"
#include "app/services/locator/service_locator.h"
#include "app/views/common/app_colors.h"
#include "app/views/common/semantics.h"
#include "platform/engine/navigation/navigator.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vandrel::screens {

using services::translate;

namespace {

// The text between the buttons and the password button, with the gaps around them.
constexpr int kPasswordLoginHeight = 12 + 20 + 12 + 44;

} // namespace

QCoro::Task<std::optional<app_plugins::SsoBridgeResult>> pushSsoBridge(
    QWidget* context, app_plugins::SsoBridgeRequest request)
{
    // Without a navigator over the context there is nowhere to push, and the caller gets the same
    // empty result as a screen closed without one.
    auto* navigator = engine::Navigator::of(context);
    if (navigator == nullptr) {
        co_return std::nullopt;
    }
    const auto config = services::locate<services::AppConfig>();
    // The settings are read from the app configuration at each push, not cached.
    auto* page = new app_plugins::SsoBridge(std::move(request), app_plugins::SsoBridgeSettings::fromConfig(*config));
    co_return co_await navigator->push<app_plugins::SsoBridgeResult>(page);
}

LoginSsoPage::LoginSsoPage(QString email, services::CheckIdpResult idp)
    : LoginPage(QStringLiteral("login_sso_page"), translate(QStringLiteral("login_sso_page__title")),
        QStringLiteral("login_sso_page__back_button"), colors::white())
    , m_state(std::make_unique<LoginSsoState>(*this, *this, std::move(email), std::move(idp)))
{
    auto* column = this->column();
    auto* logo = new QLabel;
    logo->setPixmap(QPixmap(QStringLiteral(":/assets/login_logo.png")));
    setSemanticsLabel(logo, QStringLiteral("login_sso_page__logo"));
    column->addWidget(logo, 0, Qt::AlignHCenter);
    auto* tagline = textLabel(
        translate(QStringLiteral("login_sso_page__app_slogan")), 14, QStringLiteral("login_sso_page__app_slogan"));
    QFont font = tagline->font();
    font.setWeight(QFont::Medium);
    tagline->setFont(font);
    QPalette taglinePalette = tagline->palette();
    taglinePalette.setColor(QPalette::WindowText, colors::blue());
    tagline->setPalette(taglinePalette);
    column->addWidget(tagline);

    auto* field = textField(translate(QStringLiteral("login_sso_page__email_input_label")),
        QStringLiteral("login_sso_page__email_input"), column);
    field->setText(m_state->email());
    // Read-only, showing the address the state was built with.
    field->setReadOnly(true);
    QFont fieldFont = field->font();
    fieldFont.setPixelSize(20);
    field->setFont(fieldFont);

    // The buttons stand at the foot of the page, across the window.
    auto* bottom = bottomArea();
    // Clears the width limits the button factories may set, so the button stretches to the bottom
    // area's width.
    const auto acrossWindow = [](QPushButton* button) {
        button->setMinimumWidth(0);
        button->setMaximumWidth(QWIDGETSIZE_MAX);
        return button;
    };
    auto* ssoButton = acrossWindow(filledButton(translate(QStringLiteral("login_sso_page__login_sso_button_caption")),
        QStringLiteral("login_sso_page__login_sso_button")));
    // The returned task is not awaited; the state's PressGuard ignores presses while a sign-on
    // runs.
    connect(ssoButton, &QPushButton::clicked, this, [this] { m_state->loginSsoPress(); });
    bottom->addWidget(ssoButton);
    if (m_state->showsPasswordLogin()) {
        bottom->addWidget(textLabel(translate(QStringLiteral("login_sso_page__text_between_button")), 14,
            QStringLiteral("login_sso_page__text_between_button")));
        auto* passwordButton
            = acrossWindow(outlinedButton(translate(QStringLiteral("login_sso_page__login_password_button_caption")),
                QStringLiteral("login_sso_page__login_password_button")));
        connect(passwordButton, &QPushButton::clicked, this, [this] { m_state->loginPasswordPress(); });
        bottom->addWidget(passwordButton);
    } else {
        // Empty space of the same height, so the single-sign-on button stands where it always does.
        bottom->addSpacing(kPasswordLoginHeight);
    }
    // A fixed gap under the last item, in both layouts.
    bottom->addSpacing(20);
}

LoginSsoPage::~LoginSsoPage() = default;

std::function<void()> LoginSsoPage::backHandler()
{
    // The bool from onBackKey is dropped, because the handler has no return value.
    return [this] { m_state->onBackKey(); };
}

QCoro::Task<std::optional<app_plugins::SsoBridgeResult>> LoginSsoPage::openSsoBridge(
    app_plugins::SsoBridgeRequest request)
{
    return pushSsoBridge(this, std::move(request));
}

void LoginSsoPage::showEvent(QShowEvent* event)
{
    LoginPage::showEvent(event);
    // m_entered makes the automatic opening happen on the first show only, not on later shows of
    // the same page.
    if (!m_entered) {
        m_entered = true;
        if (m_state->opensOnEntry()) {
            // After the first frame, over the page that is already seen.
            QTimer::singleShot(0, this, [this] { m_state->loginSsoPress(); });
        }
    }
}

} // namespace vandrel::screens
