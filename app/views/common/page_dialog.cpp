/*
 * Builds a full-screen yes/no page and pushes it as a fullscreen-dialog route, whose result
 * becomes the answer of show. The content and optional detail sit between two equal stretches so
 * the block is centred vertically, with the no button to the left of the yes button below it. Each
 * button press and a refused back action end in finish, which pops this page with true or false
 * from whichever navigator holds it.
 */
#include "app/views/common/page_dialog.h"

#include "app/views/common/app_colors.h"
#include "app/views/common/button_caption.h"
#include "app/views/common/return_key_press.h"
#include "app/views/common/semantics.h"
#include "platform/engine/navigation/navigator.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vandrel::screens {

namespace {

// Both buttons share one height and a fully rounded radius of half that height; the filled one
// turns half-transparent blue when disabled, and the outlined one has no disabled look of its own.
QPushButton* roundedButton(const QString& caption, bool filled)
{
    auto* button = new QPushButton(buttonCaption(caption));
    button->setCursor(Qt::PointingHandCursor);
    ReturnKeyPress::attach(button);
    QFont font = button->font();
    font.setPixelSize(16);
    font.setBold(true);
    button->setFont(font);
    // Height is the font's line height plus 30 pixels of padding; for example, a 19-pixel line
    // gives a 49-pixel button with a 24-pixel radius.
    const int height = button->fontMetrics().height() + 30;
    button->setFixedHeight(height);
    const QString blue = colors::blue().name();
    const QString halfBlue
        = QColor(colors::blue().red(), colors::blue().green(), colors::blue().blue(), 0x80).name(QColor::HexArgb);
    const QString radius = QString::number(height / 2);
    button->setStyleSheet(filled
            ? QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: %2px; }"
                             "QPushButton:disabled { background: %3; }")
                  .arg(blue, radius, halfBlue)
            : QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1; border-radius: %2px; }")
                  .arg(blue, radius));
    return button;
}

// An already finished task with no answer, so show can return its usual type when nothing can
// display the dialog.
QCoro::Task<std::optional<bool>> noAnswer()
{
    co_return std::nullopt;
}

} // namespace

PageDialog::PageDialog(
    QWidget* context, QWidget* content, QWidget* detail, const QString& yesTitle, const QString& noTitle)
    : m_context(context)
{
    setObjectName(QStringLiteral("page_dialog"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colors::white());
    setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 0, 30, 0);
    layout->setSpacing(0);
    layout->addStretch(1);

    auto* contentHolder = new QWidget(this);
    setSemanticsLabel(contentHolder, QStringLiteral("page_dialog__content"));
    auto* contentLayout = new QVBoxLayout(contentHolder);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(content);
    layout->addWidget(contentHolder);
    if (detail != nullptr) {
        layout->addWidget(detail);
    }
    layout->addSpacing(30);

    auto* row = new QHBoxLayout;
    row->setSpacing(20);
    m_no = roundedButton(noTitle, false);
    setSemanticsLabel(m_no, QStringLiteral("page_dialog__no_button"));
    m_yes = roundedButton(yesTitle, true);
    setSemanticsLabel(m_yes, QStringLiteral("page_dialog__yes_button"));
    row->addWidget(m_no, 1);
    row->addWidget(m_yes, 1);
    layout->addLayout(row);
    layout->addStretch(1);

    connect(m_yes, &QPushButton::clicked, this, &PageDialog::yesPress);
    connect(m_no, &QPushButton::clicked, this, &PageDialog::noPress);
}

QCoro::Task<std::optional<bool>> PageDialog::show()
{
    // Prefers the navigator holding the context widget and falls back to the root one; with
    // neither, the dialog is scheduled for deletion because no route will own it.
    auto* navigator = m_context != nullptr ? engine::Navigator::of(m_context) : nullptr;
    if (navigator == nullptr) {
        navigator = engine::Navigator::root();
    }
    if (navigator == nullptr) {
        deleteLater();
        return noAnswer();
    }
    engine::RouteOptions options;
    options.kind = engine::RouteKind::fullscreenDialog;
    // The back action does not pop the route by itself; its refusal is turned into a no answer.
    options.onBackRefused = [this] { onPopInvoked(); };
    return navigator->push<bool>(this, std::move(options));
}

void PageDialog::yesPress()
{
    finish(true);
}

void PageDialog::noPress()
{
    finish(false);
}

void PageDialog::onPopInvoked()
{
    finish(false);
}

void PageDialog::finish(bool answer)
{
    // Does nothing when no navigator holds the dialog.
    if (auto* navigator = engine::Navigator::of(this)) {
        navigator->popRoute(this, answer);
    }
}

} // namespace vandrel::screens
