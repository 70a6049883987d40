/*
 * Builds an alert box from top to bottom: a hidden title holder, a hidden scroll area for the
 * message, and an actions strip, each shown only once its setter fills it. The message's height is
 * measured for the widest box and again on every resize, capped at a limit beyond which it
 * scrolls. Buttons are only collected as they are added; finishActions then picks a row or a
 * centred column from their summed widths.
 */
#include "app/views/common/alert_box.h"

#include "app/views/common/app_colors.h"
#include "app/views/common/button_caption.h"
#include "app/views/common/keyboard_scroll_area.h"
#include "app/views/common/return_key_press.h"
#include "app/views/common/semantics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vandrel::screens {

namespace {

constexpr int kMinimumWidth = 280;
constexpr int kMaximumWidth = 560;
// A message taller than this scrolls instead of making the box taller.
constexpr int kMaximumMessageHeight = 300;
// The box's left and right content margins together.
constexpr int kHorizontalMargins = 48;

} // namespace

AlertBox::AlertBox(QWidget* parent)
    : QWidget(parent)
{
    // Lets the square corners outside the rounded shape painted in paintEvent stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setMinimumWidth(kMinimumWidth);
    setMaximumWidth(kMaximumWidth);
    auto* layout = new QVBoxLayout(this);
    // The left and right margins of 24 together make up kHorizontalMargins, so change both at
    // once.
    layout->setContentsMargins(24, 24, 24, 8);
    layout->setSpacing(16);

    m_titleHolder = new QWidget(this);
    auto* titleLayout = new QVBoxLayout(m_titleHolder);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    m_titleHolder->hide();
    layout->addWidget(m_titleHolder);

    m_scroll = new KeyboardScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Clears the scroll area and its viewport so the white painted box shows behind the message.
    m_scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_scroll->hide();
    layout->addWidget(m_scroll, 1);

    m_actions = new QWidget(this);
    layout->addWidget(m_actions);
}

QLabel* AlertBox::setTitle(const QString& text, const QString& semanticsLabel)
{
    auto* title = new QLabel(m_titleHolder);
    title->setTextFormat(Qt::PlainText);
    title->setText(text);
    title->setWordWrap(true);
    QFont font = title->font();
    font.setPixelSize(20);
    font.setWeight(QFont::Medium);
    title->setFont(font);
    setSemanticsLabel(title, semanticsLabel);
    m_titleHolder->layout()->addWidget(title);
    m_titleHolder->show();
    return title;
}

QLabel* AlertBox::setMessage(const QString& text, const QString& semanticsLabel)
{
    // Created without a parent; setWidget hands it to the scroll area, which then owns it.
    auto* message = new QLabel;
    message->setTextFormat(Qt::PlainText);
    message->setText(text);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = message->font();
    font.setPixelSize(16);
    message->setFont(font);
    QPalette palette = message->palette();
    palette.setColor(QPalette::WindowText, QColor(0x42, 0x42, 0x42));
    message->setPalette(palette);
    setSemanticsLabel(message, semanticsLabel);
    // The scroll area's label comes from the message's, so "error_dialog__message" gives
    // "error_dialog__message_scroll".
    setSemanticsLabel(m_scroll, semanticsLabel + QStringLiteral("_scroll"));
    m_scroll->setWidget(message);
    m_message = message;
    // Measured for the widest box first; resizeEvent measures it again if the box ends up
    // narrower.
    fitMessageHeight(kMaximumWidth - kHorizontalMargins);
    m_scroll->show();
    return message;
}

void AlertBox::fitMessageHeight(int width)
{
    if (m_message == nullptr || width <= 0) {
        return;
    }
    // At a width of 512, a message needing 700 pixels is held to 300 and scrolls, while an empty
    // message still gets one line's height.
    const int height = std::min(m_message->heightForWidth(width), kMaximumMessageHeight);
    m_scroll->setFixedHeight(std::max(height, m_message->fontMetrics().height()));
}

QSize AlertBox::sizeHint() const
{
    return { kMaximumWidth, QWidget::sizeHint().height() };
}

void AlertBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A window too narrow for the full width gets a narrower box: measure the message again there.
    fitMessageHeight(width() - kHorizontalMargins);
}

void AlertBox::addPlaceholder()
{
    // Has no parent until finishActions adds it to the layout; it still counts 8 pixels of spacing
    // in the width sum.
    auto* placeholder = new QWidget;
    placeholder->setFixedSize(0, 0);
    m_actionWidgets.append(placeholder);
}

QPushButton* AlertBox::addButton(const QString& caption, const QColor& color, bool bold, const QString& semanticsLabel)
{
    auto* button = new QPushButton(buttonCaption(caption));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font.setPixelSize(14);
    font.setBold(bold);
    button->setFont(font);
    // The hover and focus background is the caption colour at alpha 0x1f, written out as
    // #AARRGGBB.
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; padding: 8px 12px; border-radius: 4px; }"
                       "QPushButton:hover { background: %2; }"
                       "QPushButton:focus { background: %2; }")
            .arg(color.name(), QColor(color.red(), color.green(), color.blue(), 0x1f).name(QColor::HexArgb)));
    setSemanticsLabel(button, semanticsLabel);
    ReturnKeyPress::attach(button);
    m_actionWidgets.append(button);
    return button;
}

void AlertBox::finishActions()
{
    int needed = 0;
    for (auto* widget : m_actionWidgets) {
        // Each widget's width counts together with the 8 pixel spacing: a placeholder plus buttons
        // 100 and 120 wide need 8 + 108 + 128 = 244, which fits within 512, so they form a row.
        needed += widget->sizeHint().width() + 8;
    }
    const bool fitsOnRow = needed <= kMaximumWidth - kHorizontalMargins;
    QBoxLayout* layout = fitsOnRow ? static_cast<QBoxLayout*>(new QHBoxLayout(m_actions))
                                   : static_cast<QBoxLayout*>(new QVBoxLayout(m_actions));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (fitsOnRow) {
        // In a row, the stretch pushes the buttons to the right end.
        layout->addStretch(1);
    }
    for (auto* widget : m_actionWidgets) {
        layout->addWidget(widget, 0, fitsOnRow ? Qt::Alignment() : Qt::AlignHCenter);
    }
}

void AlertBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The corners are rounded with a 12 pixel radius; everything outside them stays transparent.
    path.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(path, colors::white());
}

} // namespace vandrel::screens
