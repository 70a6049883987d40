/*
 * Builds the home screen as a view over HomePageState. The top row holds the avatar and task-list
 * buttons, then come the greeting, the two action tiles and the footer. Each button forwards its
 * click to a HomePageState method. refresh rewrites every caption, the avatar and the greeting
 * whenever the state emits changed or the UI language changes. The constructor draws once before
 * starting the state, so the first frame shows whatever the state already holds, and later loads
 * show up through changed.
 */
#include "app/screens/home/home_page.h"

#include "app/screens/home/home_page_state.h"
#include "app/services/localization/localization.h"
#include "app/views/common/app_colors.h"
#include "app/views/common/button_caption.h"
#include "app/views/common/circle_image.h"
#include "app/views/common/half_window_width.h"
#include "app/views/common/page_background.h"
#include "app/views/common/page_icons.h"
#include "app/views/common/semantics.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace vandrel::screens {

using services::translate;

namespace {

// refresh crops the avatar picture to a circle of this same size, so the button icon and the
// picture match.
constexpr int kAvatarSize = 40;
// Each action tile is a fixed square of this size, with a 96 px picture above its caption.
constexpr int kTileSize = 180;

QToolButton* tile(QWidget* parent, const QPixmap& picture, const QString& label)
{
    auto* button = new QToolButton(parent);
    setSemanticsLabel(button, label);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIcon(picture);
    button->setIconSize(QSize(96, 96));
    button->setFixedSize(kTileSize, kTileSize);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font.setPixelSize(16);
    button->setFont(font);
    // The border turns from light grey to blue on hover; the background and text colours stay the
    // same.
    button->setStyleSheet(QStringLiteral("QToolButton { background: white; border: 1px solid %1; border-radius: 12px; "
                                         "color: black; padding: 12px; }"
                                         "QToolButton:hover { border-color: %2; }")
                              .arg(colors::lightGrey().name(), colors::blue().name()));
    return button;
}

QToolButton* iconButton(QWidget* parent, const QString& label, int size)
{
    auto* button = new QToolButton(parent);
    setSemanticsLabel(button, label);
    // Auto-raise with no border and a transparent background, so only the icon is drawn.
    button->setAutoRaise(true);
    button->setIconSize(QSize(size, size));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    return button;
}

} // namespace

HomePage::HomePage(QWidget* parent)
    : QWidget(parent)
    , m_state(new HomePageState(this))
{
    setObjectName(QStringLiteral("home_page"));
    paintPageBackground(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 12);
    layout->setSpacing(0);

    auto* top = new QHBoxLayout;
    m_avatar = iconButton(this, QStringLiteral("home_page__setting_page_button"), kAvatarSize);
    m_taskList = iconButton(this, QStringLiteral("home_page__task_page_button"), 32);
    m_taskList->setIcon(page_icons::list(32, colors::black()));
    top->addWidget(m_avatar);
    top->addStretch(1);
    top->addWidget(m_taskList);
    layout->addLayout(top);
    layout->addSpacing(24);

    m_greeting = new QLabel(this);
    setSemanticsLabel(m_greeting, QStringLiteral("home_page__greeting"));
    // Rich text, so the name can be set in bold. For the same reason refresh escapes every
    // translated part and the name, so characters such as < appear as typed.
    m_greeting->setTextFormat(Qt::RichText);
    m_greeting->setWordWrap(true);
    m_greeting->setAlignment(Qt::AlignCenter);
    QFont greetingFont = m_greeting->font();
    greetingFont.setPixelSize(24);
    m_greeting->setFont(greetingFont);
    keepHalfWidthOf(m_greeting, this);
    layout->addWidget(m_greeting, 0, Qt::AlignHCenter);
    layout->addSpacing(32);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(40);
    m_gallery = tile(this, page_icons::importVideo(96), QStringLiteral("home_page__gallery_button"));
    m_camera = tile(this, page_icons::recordVideo(96), QStringLiteral("home_page__camera_button"));
    // Stretches on both sides keep the pair of tiles centred however wide the window is.
    actions->addStretch(1);
    actions->addWidget(m_gallery);
    actions->addWidget(m_camera);
    actions->addStretch(1);
    layout->addLayout(actions);
    // This stretch takes all the spare height and pins the footer to the bottom margin.
    layout->addStretch(1);

    m_footer = new QLabel(this);
    m_footer->setObjectName(QStringLiteral("home_page__footer"));
    m_footer->setAlignment(Qt::AlignCenter);
    QFont footerFont = m_footer->font();
    footerFont.setPixelSize(12);
    m_footer->setFont(footerFont);
    QPalette footerPalette = m_footer->palette();
    footerPalette.setColor(QPalette::WindowText, colors::grey());
    m_footer->setPalette(footerPalette);
    layout->addWidget(m_footer);

    // The state is the receiver context, so these connections end when the state is destroyed.
    connect(m_avatar, &QToolButton::clicked, m_state, [this] { m_state->settingPress(); });
    connect(m_taskList, &QToolButton::clicked, m_state, &HomePageState::taskPress);
    connect(m_gallery, &QToolButton::clicked, m_state, [this] { m_state->goGallery(); });
    connect(m_camera, &QToolButton::clicked, m_state, [this] { m_state->goCamera(); });
    connect(m_state, &HomePageState::changed, this, &HomePage::refresh);
    connect(&services::Localization::instance(), &services::Localization::localeChanged, this, &HomePage::refresh);

    // Drawn before start, so the page never shows empty captions while start registers observers
    // and loads the avatar.
    refresh();
    m_state->start();
}

void HomePage::refresh()
{
    m_avatar->setIcon(circleImage(m_state->avatar().image(), kAvatarSize));
    // During a logout the profile is already gone: show no name rather than fail.
    const auto user = m_state->user();
    const QString name = user ? user->displayName : QString();
    // The greeting is built as part 1, then the bold name, a line break and part 2. Only the first
    // ", " of part 2 is removed: "a, b, c" becomes "ab, c".
    QString secondPart = translate(QStringLiteral("home_page__greeting_part_2"));
    const auto comma = secondPart.indexOf(QStringLiteral(", "));
    if (comma >= 0) {
        secondPart.remove(comma, 2);
    }
    m_greeting->setText(translate(QStringLiteral("home_page__greeting_part_1")).toHtmlEscaped() + QStringLiteral("<b>")
        + name.toHtmlEscaped() + QStringLiteral("</b><br>") + secondPart.toHtmlEscaped());
    m_gallery->setText(buttonCaption(translate(QStringLiteral("home_page__import_button_caption"))));
    m_camera->setText(buttonCaption(translate(QStringLiteral("home_page__record_button_caption"))));
    // The year is read at each refresh, so the footer follows the clock on the next redraw.
    m_footer->setText(translate(QStringLiteral("home_page__copyright"),
        { { QStringLiteral("year"), QString::number(QDate::currentDate().year()) } }));
}

} // namespace vandrel::screens
