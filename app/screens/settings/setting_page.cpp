/*
 * Builds the settings page as a fixed widget tree and fills its texts from SettingPageState. The
 * constructor puts an app bar over a scroll area whose centred column, half the window wide, holds
 * the user header and then divided rows: language, version, three switches and four tap rows. It
 * wires each row to a state method, then starts the state. refresh reads every label, switch
 * position and the avatar back from the state and the translation table. It runs again on each
 * state change and each locale change, so texts follow the UI language without rebuilding widgets.
 */
#include "app/screens/settings/setting_page.h"

#include "app/screens/settings/setting_page_state.h"
#include "app/services/localization/localization.h"
#include "app/views/common/app_bar.h"
#include "app/views/common/app_colors.h"
#include "app/views/common/circle_image.h"
#include "app/views/common/half_window_width.h"
#include "app/views/common/icons.h"
#include "app/views/common/page_background.h"
#include "app/views/common/page_icons.h"
#include "app/views/common/semantics.h"
#include "app/views/common/tap_area.h"
#include "app/views/common/toggle_switch.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace vandrel::screens {

using services::translate;

namespace {

// Used both as the button's icon size and as the circular crop in refresh, so the two stay
// matched.
constexpr int kAvatarSize = 40;

// Plain text keeps a user name or translation from being read as rich-text markup; the colour goes
// through the palette's window text role.
QLabel* text(QWidget* parent, int pixelSize, const QColor& color = colors::black())
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// A row of the settings column with its divider beneath.
QWidget* row(QVBoxLayout* column, QWidget* content)
{
    // The holder has no parent until addWidget reparents it into the column; callers reach it
    // through the content's parentWidget, as the legal rows' visibility does.
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
    auto* divider = new QFrame(holder);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(colors::lightGrey().name()));
    layout->addWidget(divider);
    column->addWidget(holder);
    return holder;
}

// Installed on the row content itself, so every row gets the same margins and the same gap between
// its parts.
QHBoxLayout* line(QWidget* content)
{
    auto* layout = new QHBoxLayout(content);
    // Low enough that every row, the China region's legal rows and Log out included, fits the
    // smallest window in every language without a scroll bar.
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(12);
    return layout;
}

} // namespace

SettingPage::SettingPage(QWidget* parent)
    : QWidget(parent)
    , m_state(new SettingPageState(this))
{
    setObjectName(QStringLiteral("setting_page"));
    paintPageBackground(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_appBar = new AppBar(QStringLiteral("setting_page__back_button"), this);
    layout->addWidget(m_appBar);

    // A resizable widget makes the holder follow the viewport's size, so the stretches below can
    // centre the column.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Tab stops on what the area holds, never on the nameless area itself.
    scroll->setFocusPolicy(Qt::NoFocus);
    // Stretches on both sides centre the column horizontally, and AlignTop keeps it at the top
    // when the rows are shorter than the view.
    auto* holder = new QWidget;
    auto* centring = new QHBoxLayout(holder);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* columnWidget = new QWidget(holder);
    // The rows are half the window's width, centred.
    keepHalfWidthOf(columnWidget, this);
    auto* column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    centring->addStretch(1);
    centring->addWidget(columnWidget, 0, Qt::AlignTop);
    centring->addStretch(1);
    scroll->setWidget(holder);
    layout->addWidget(scroll, 1);

    // A borderless, transparent tool button shows only the circular avatar icon.
    m_avatar = new QToolButton(columnWidget);
    setSemanticsLabel(m_avatar, QStringLiteral("setting_page__user_avatar"));
    m_avatar->setIconSize(QSize(kAvatarSize, kAvatarSize));
    m_avatar->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    column->addWidget(m_avatar, 0, Qt::AlignHCenter);
    m_name = text(columnWidget, 16);
    setSemanticsLabel(m_name, QStringLiteral("setting_page__user_name"));
    m_name->setAlignment(Qt::AlignCenter);
    column->addWidget(m_name);
    m_email = text(columnWidget, 12, colors::darkGrey());
    setSemanticsLabel(m_email, QStringLiteral("setting_page__user_email"));
    m_email->setAlignment(Qt::AlignCenter);
    column->addWidget(m_email);
    // Gap between the user header and the first divided row.
    column->addSpacing(30);

    // Tappable language row: the caption above the current language's name, with a chevron on the
    // right.
    auto* language = new TapArea;
    setSemanticsLabel(language, QStringLiteral("setting_page__language_button"));
    auto* languageLine = line(language);
    auto* languageTexts = new QVBoxLayout;
    languageTexts->setSpacing(0);
    m_languageCaption = text(language, 12, colors::darkGrey());
    m_languageValue = text(language, 16);
    m_languageValue->setObjectName(QStringLiteral("setting_page__language_value"));
    languageTexts->addWidget(m_languageCaption);
    languageTexts->addWidget(m_languageValue);
    languageLine->addLayout(languageTexts, 1);
    auto* chevron = new QLabel(language);
    chevron->setPixmap(icons::chevronRight(20, colors::grey()));
    languageLine->addWidget(chevron);
    row(column, language);

    // The version row is a plain widget: it takes no taps and is connected to nothing.
    auto* version = new QWidget;
    auto* versionLine = line(version);
    auto* versionTexts = new QVBoxLayout;
    versionTexts->setSpacing(0);
    m_versionCaption = text(version, 12, colors::darkGrey());
    m_versionText = text(version, 16);
    setSemanticsLabel(m_versionText, QStringLiteral("setting_page__version_text"));
    versionTexts->addWidget(m_versionCaption);
    versionTexts->addWidget(m_versionText);
    versionLine->addLayout(versionTexts, 1);
    row(column, version);

    // Writes both new widgets back through the reference parameters, so each member is set when
    // the call returns. Column is captured by reference, so the lambda is used only within the
    // constructor.
    const auto switchRow = [&](QLabel*& description, ToggleSwitch*& toggle, const QString& label) {
        auto* content = new QWidget;
        auto* switchLine = line(content);
        description = text(content, 14);
        toggle = new ToggleSwitch(content);
        setSemanticsLabel(toggle, label);
        switchLine->addWidget(description, 1);
        switchLine->addWidget(toggle);
        row(column, content);
    };
    switchRow(m_highLoadText, m_highLoad, QStringLiteral("setting_page__highload_switch"));
    switchRow(m_saveGalleryText, m_saveGallery, QStringLiteral("setting_page__save_gallery_switch"));
    // Shown, not changeable: the profile keeps no choice of its own for it.
    m_saveGallery->setEnabled(false);
    switchRow(m_newEditorText, m_newEditor, QStringLiteral("setting_page__new_video_editor_switch"));

    // A null pixmap adds no leading icon. The TapArea is returned so that callers can connect it
    // or hide its row.
    const auto textRow = [&](QLabel*& caption, const QString& label, const QColor& color, const QPixmap& icon) {
        auto* tap = new TapArea;
        setSemanticsLabel(tap, label);
        auto* tapLine = line(tap);
        if (!icon.isNull()) {
            auto* iconLabel = new QLabel(tap);
            iconLabel->setPixmap(icon);
            tapLine->addWidget(iconLabel);
        }
        caption = text(tap, 16, color);
        tapLine->addWidget(caption, 1);
        row(column, tap);
        return tap;
    };
    m_privacyPolicy = textRow(
        m_privacyPolicyText, QStringLiteral("setting_page__privacy_policy_button"), colors::black(), QPixmap());
    m_userAgreement = textRow(
        m_userAgreementText, QStringLiteral("setting_page__user_agreement_button"), colors::black(), QPixmap());
    auto* troubleshooting = textRow(
        m_troubleshootingText, QStringLiteral("setting_page__troubleshooting_button"), colors::black(), QPixmap());
    // Log out is the only row with an icon, and both the icon and the caption are red.
    auto* logout = textRow(m_logoutText, QStringLiteral("setting_page__logout_button"), colors::red(),
        page_icons::logout(22, colors::red()));
    column->addSpacing(30);

    // The legal rows exist in the China region only.
    m_privacyPolicy->parentWidget()->setVisible(m_state->showsLegalRows());
    // Hiding the holder rather than the tap area hides the row's divider too.
    m_userAgreement->parentWidget()->setVisible(m_state->showsLegalRows());

    // The state is the context object of every connection, so they end when the state is
    // destroyed.
    connect(m_appBar, &AppBar::backPressed, m_state, &SettingPageState::onBackKey);
    // The lambdas adapt the signals to the state's coroutine methods and discard the tasks they
    // return.
    connect(language, &TapArea::clicked, m_state, [this] { m_state->languagePress(); });
    // Every change counts, not only a click: an assistive tool's toggle action turns a switch without one.
    connect(m_highLoad, &ToggleSwitch::toggled, m_state, [this](bool on) { m_state->highLoadUploadingPress(on); });
    connect(m_newEditor, &ToggleSwitch::toggled, m_state, [this](bool on) { m_state->newVideoEditorPress(on); });
    connect(m_privacyPolicy, &TapArea::clicked, m_state, &SettingPageState::privacyPolicyClick);
    connect(m_userAgreement, &TapArea::clicked, m_state, &SettingPageState::privacyAgreementClick);
    connect(troubleshooting, &TapArea::clicked, m_state, [this] { m_state->troubleshootingPress(); });
    connect(logout, &TapArea::clicked, m_state, &SettingPageState::logoutPress);
    // Connected before start, so the changed that start emits while loading the version already
    // reaches refresh.
    connect(m_state, &SettingPageState::changed, this, &SettingPage::refresh);
    connect(&services::Localization::instance(), &services::Localization::localeChanged, this, &SettingPage::refresh);
    m_state->start();
    refresh();
}

void SettingPage::refresh()
{
    // Every translated string is set again here, so a locale change updates all of them.
    m_appBar->setTitle(translate(QStringLiteral("setting_page__title")));
    // The avatar loader's changed is forwarded by the state, so this runs again once the image has
    // loaded.
    m_avatar->setIcon(circleImage(m_state->avatar().image(), kAvatarSize));
    // During a logout the profile is already gone: show no user rather than fail.
    const auto user = m_state->user();
    m_name->setText(user ? user->displayName : QString());
    m_email->setText(user ? user->email : QString());
    m_languageCaption->setText(translate(QStringLiteral("setting_page__ui_language_section_title")));
    m_languageValue->setText(m_state->languageName());
    m_versionCaption->setText(translate(QStringLiteral("setting_page__version_section_title")));
    m_versionText->setText(m_state->versionText());
    m_highLoadText->setText(translate(QStringLiteral("setting_page__highload_switch_description")));
    // Blocking signals while showing the profile's value keeps toggled from sending it back as a
    // user change, which would write the profile and emit changed once more.
    const QSignalBlocker highLoadShowingOnly(m_highLoad);
    m_highLoad->setChecked(m_state->isHighLoadUploadEnable());
    m_saveGalleryText->setText(translate(QStringLiteral("setting_page__save_gallery_switch_description")));
    // Not blocked: the switch is disabled and nothing listens to its toggled signal.
    m_saveGallery->setChecked(m_state->isSaveGalleryEnable());
    m_newEditorText->setText(translate(QStringLiteral("setting_page__new_video_editor_switch_description")));
    // Same reason as the high-load switch.
    const QSignalBlocker newEditorShowingOnly(m_newEditor);
    m_newEditor->setChecked(m_state->isNewVideoEditorEnable());
    m_privacyPolicyText->setText(translate(QStringLiteral("setting_page__privacy_policy_button_caption")));
    m_userAgreementText->setText(translate(QStringLiteral("setting_page__user_agreement_button_caption")));
    m_troubleshootingText->setText(translate(QStringLiteral("setting_page__troubleshooting_button_caption")));
    m_logoutText->setText(translate(QStringLiteral("setting_page__logout_button_caption")));
}

} // namespace vandrel::screens
