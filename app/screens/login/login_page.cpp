/*
 * Builds the frame shared by the login pages: an optional app bar whose back chevron runs
 * backHandler, a centred column and a foot area, all inside the keyboard auto-dismiss wrapper.
 * Static helpers make labels, underlined fields and three button styles at one width, and
 * setActive gives the filled button its enabled and dimmed looks. The LoginPageActions overrides
 * turn the state classes' requests into focus clearing, the progress overlay, dialogs and
 * navigator calls. replaceWith builds the next page from a route and puts it in place of this one.
 */
#include "app/screens/login/login_page.h"

#include "app/screens/login/login_icons.h"
#include "app/screens/login/login_routes.h"
#include "app/screens/login/pending_login_routes.h"
#include "app/services/localization/localization.h"
#include "app/views/common/app_colors.h"
#include "app/views/common/button_caption.h"
#include "app/views/common/error_dialog.h"
#include "app/views/common/icons.h"
#include "app/views/common/message_dialog.h"
#include "app/views/common/page_background.h"
#include "app/views/common/progress_dialog.h"
#include "app/views/common/semantics.h"
#include "app/views/desktop/keyboard_auto_dismiss_desktop.h"
#include "platform/engine/navigation/navigator.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vandrel::screens {

namespace {

// Shared by fields, their captions and the large buttons so that they line up in the column.
constexpr int kColumnWidth = 320;

} // namespace

LoginPage::LoginPage(const QString& objectName, const QString& title, const QString& backLabel, const QColor& barColor)
{
    setObjectName(objectName);
    paintPageBackground(this);

    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);

    // An empty title builds no bar, and so no back chevron.
    if (!title.isEmpty()) {
        auto* bar = new QWidget;
        bar->setFixedHeight(48);
        bar->setAutoFillBackground(true);
        QPalette barPalette = bar->palette();
        barPalette.setColor(QPalette::Window, barColor);
        bar->setPalette(barPalette);
        auto* barLayout = new QHBoxLayout(bar);
        barLayout->setContentsMargins(8, 0, 8, 0);
        auto* back = new QPushButton;
        back->setIcon(icons::chevronLeft(24, colors::black()));
        back->setIconSize(QSize(24, 24));
        back->setFlat(true);
        back->setCursor(Qt::PointingHandCursor);
        back->setFixedSize(40, 40);
        setSemanticsLabel(back, backLabel);
        // backHandler is called at click time, after construction, so a subclass's override runs
        // rather than the base version.
        connect(back, &QPushButton::clicked, this, [this] {
            if (auto handler = backHandler()) {
                handler();
            }
        });
        barLayout->addWidget(back);
        auto* heading = textLabel(title, 18);
        heading->setAlignment(Qt::AlignCenter);
        barLayout->addWidget(heading, 1);
        // Keeps the title centred against the chevron.
        barLayout->addSpacing(40);
        contentLayout->addWidget(bar);
    }

    // The stretches on both sides centre the column horizontally, AlignVCenter centres it
    // vertically, and the body takes all the height above the foot.
    auto* body = new QWidget;
    auto* bodyLayout = new QHBoxLayout(body);
    bodyLayout->addStretch(1);
    auto* columnHolder = new QWidget;
    m_column = new QVBoxLayout(columnHolder);
    m_column->setSpacing(12);
    m_column->setAlignment(Qt::AlignHCenter);
    bodyLayout->addWidget(columnHolder, 0, Qt::AlignVCenter);
    bodyLayout->addStretch(1);
    contentLayout->addWidget(body, 1);
    m_bottom = new QVBoxLayout;
    m_bottom->setContentsMargins(20, 0, 20, 0);
    m_bottom->setSpacing(12);
    contentLayout->addLayout(m_bottom);

    // dismissKeyboard later moves focus into this wrapper's focusSink.
    m_wrapper = KeyboardAutoDismissDesktop::within(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_wrapper);
}

// Plain-text format keeps translated strings from being read as rich text.
QLabel* LoginPage::textLabel(const QString& text, int pixelSize, const QString& semanticsLabel)
{
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    if (!semanticsLabel.isEmpty()) {
        setSemanticsLabel(label, semanticsLabel);
    }
    return label;
}

// Adds the caption and the field as one tight box to into and returns the field, whose signals the
// caller connects.
QLineEdit* LoginPage::textField(const QString& label, const QString& semanticsLabel, QVBoxLayout* into)
{
    // The field's label sits above it, small and grey, where a floating label rests.
    auto* caption = textLabel(label, 12);
    caption->setAlignment(Qt::AlignLeft);
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText, colors::grey());
    caption->setPalette(palette);
    caption->setFixedWidth(kColumnWidth);
    auto* field = new QLineEdit;
    field->setFixedWidth(kColumnWidth);
    field->setMinimumHeight(36);
    QFont font = field->font();
    font.setPixelSize(16);
    field->setFont(font);
    // Only an underline is drawn: thin and grey at rest, thicker and blue on focus.
    field->setStyleSheet(QStringLiteral("QLineEdit { border: none; border-bottom: 1px solid %1; padding: 4px 2px; }"
                                        "QLineEdit:focus { border-bottom: 2px solid %2; }")
                             .arg(colors::grey().name(), colors::blue().name()));
    setSemanticsLabel(field, semanticsLabel);
    auto* box = new QVBoxLayout;
    box->setSpacing(2);
    box->addWidget(caption, 0, Qt::AlignHCenter);
    box->addWidget(field, 0, Qt::AlignHCenter);
    into->addLayout(box);
    return field;
}

namespace {

// Shared by the filled and outlined buttons: 320 by 44 with a bold 16-pixel caption, and a height
// of 44 with a 22-pixel radius makes a pill.
QPushButton* captionedButton(const QString& caption, const QString& semanticsLabel)
{
    auto* button = new QPushButton(buttonCaption(caption));
    button->setFixedSize(kColumnWidth, 44);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font.setPixelSize(16);
    font.setBold(true);
    button->setFont(font);
    setSemanticsLabel(button, semanticsLabel);
    return button;
}

} // namespace

QPushButton* LoginPage::filledButton(const QString& caption, const QString& semanticsLabel)
{
    auto* button = captionedButton(caption, semanticsLabel);
    // The blue fill comes from setActive's style sheet; the button has none of its own.
    setActive(button, true);
    return button;
}

QPushButton* LoginPage::outlinedButton(const QString& caption, const QString& semanticsLabel)
{
    auto* button = captionedButton(caption, semanticsLabel);
    // A style sheet without a font keeps the caption font set above.
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: white; border: 1px solid %1;"
                                         " border-radius: 22px; }")
                              .arg(colors::blue().name()));
    return button;
}

QPushButton* LoginPage::linkButton(const QString& caption, const QString& semanticsLabel)
{
    auto* button = new QPushButton(buttonCaption(caption));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font.setPixelSize(14);
    button->setFont(font);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; padding: 4px 0; }").arg(colors::blue().name()));
    setSemanticsLabel(button, semanticsLabel);
    return button;
}

// Each call replaces the whole style sheet. Example: inactive with a blue of rgb(10,20,30), say,
// gives the background rgba(10,20,30,128) and white text at alpha 128.
void LoginPage::setActive(QPushButton* button, bool active)
{
    button->setEnabled(active);
    // Inactive looks half-transparent rather than greyed out.
    const QColor blue = colors::blue();
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 22px; }")
            .arg(active ? QStringLiteral("#ffffff") : QStringLiteral("rgba(255,255,255,128)"),
                active ? blue.name()
                       : QStringLiteral("rgba(%1,%2,%3,128)").arg(blue.red()).arg(blue.green()).arg(blue.blue())));
}

QCoro::Task<> LoginPage::dismissKeyboard()
{
    // Only a focused widget inside this page loses focus; focus elsewhere in the program is left
    // alone.
    if (auto* focused = QApplication::focusWidget(); focused != nullptr && isAncestorOf(focused)) {
        focused->clearFocus();
    }
    co_await KeyboardAutoDismissDesktop::dismiss(m_wrapper->focusSink());
}

void LoginPage::showBusy(const QString& message)
{
    ProgressDialog::show(message);
}

void LoginPage::dismissBusy()
{
    ProgressDialog::dismiss();
}

// The dialog is parented to this page, and the coroutine waits until it closes.
QCoro::Task<> LoginPage::showError(services::AppError error)
{
    const ErrorDialog dialog(this, std::move(error), QStringLiteral("OK"));
    co_await dialog.show();
}

QCoro::Task<bool> LoginPage::showMessage(
    QString message, QString title, std::optional<QString> cancelTitle, QString confirmTitle)
{
    co_return co_await MessageDialog::show(this, message, title, std::move(cancelTitle), std::move(confirmTitle));
}

QCoro::Task<> LoginPage::showTroubleshooting()
{
    co_await showTroubleshootingDialog(this);
}

// Without a navigator above this page, nothing happens.
void LoginPage::replaceWith(LoginRoute route)
{
    auto* navigator = engine::Navigator::of(this);
    if (navigator == nullptr) {
        return;
    }
    QWidget* next = createLoginRoutePage(route);
    if (next == nullptr) {
        // A path this build cannot take yet: the login method is not supported here.
        showError(
            services::AppError { 207, services::translate(QStringLiteral("error_207_login_method_not_supported")) });
        return;
    }
    // A login page's backHandler is passed as the route's onBackRefused, so a refused system back
    // runs that page's own back logic.
    engine::RouteOptions options;
    if (auto* loginPage = qobject_cast<LoginPage*>(next)) {
        options.onBackRefused = loginPage->backHandler();
    }
    navigator->replaceRoute(next, std::move(options));
}

} // namespace vandrel::screens
