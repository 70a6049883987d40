/*
 * Builds a full-page alert on a dark fill: logo and translated slogan at the top, then a yellow
 * shield with an exclamation mark, a bold title, a dimmed message and a blue pill-shaped button.
 * Everything is centred in one vertical layout, with stretches of 1 and 2 splitting the spare
 * height one third above the central block and two thirds below it. The button only runs the
 * callback it was given, if there is one.
 */
#include "app/screens/view_common/alert_page_dialog.h"

#include "app/screens/view_common/app_colors.h"
#include "app/screens/view_common/semantics.h"
#include "app/services/localization/localization.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace vandrel::screens {

namespace {

// Draws a shield outline with an exclamation mark inside, in proportions of size; at 96 the
// outline pen is 6 wide and the mark's stroke is 8 wide.
QPixmap shieldIcon(int size, const QColor& color)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shield;
    const qreal w = size;
    // The path runs from the top centre to the right shoulder, curves down to the tip at 0.94,
    // curves back up to the left shoulder and closes to the top.
    shield.moveTo(w * 0.5, w * 0.06);
    shield.lineTo(w * 0.88, w * 0.2);
    shield.cubicTo(w * 0.88, w * 0.6, w * 0.7, w * 0.82, w * 0.5, w * 0.94);
    shield.cubicTo(w * 0.3, w * 0.82, w * 0.12, w * 0.6, w * 0.12, w * 0.2);
    shield.closeSubpath();
    painter.setPen(QPen(color, size / 16.0));
    painter.drawPath(shield);
    // Round caps make drawPoint render a round dot for the bottom of the exclamation mark.
    painter.setPen(QPen(color, size / 12.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(w * 0.5, w * 0.32), QPointF(w * 0.5, w * 0.6));
    painter.drawPoint(QPointF(w * 0.5, w * 0.74));
    return pixmap;
}

// Plain text format shows any markup in the title or message literally; word wrap with centring
// keeps long text inside the width.
QLabel* centred(const QString& text, int pixelSize, const QString& color, bool bold)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color));
    return label;
}

} // namespace

AlertPageDialog::AlertPageDialog(QString title, QString message, QString buttonTitle, std::function<void()> onConfirm)
{
    setObjectName(QStringLiteral("alert_page_dialog"));
    // autoFillBackground paints the Window colour behind the children, so the page needs no
    // paintEvent of its own.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xFF1C2230));
    setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 24, 40, 24);
    auto* logo = new QLabel;
    // Scaled to a height of 64 while keeping its aspect ratio.
    logo->setPixmap(QPixmap(QStringLiteral(":/assets/login_logo.png")).scaledToHeight(64, Qt::SmoothTransformation));
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addWidget(centred(
        services::translate(QStringLiteral("alert_page_dialog__app_slogan")), 14, QStringLiteral("#ffffff"), false));
    layout->addStretch(1);
    auto* shield = new QLabel;
    shield->setPixmap(shieldIcon(96, QColor(0xFFF2C94C)));
    layout->addWidget(shield, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    auto* titleLabel = centred(title, 22, QStringLiteral("#ffffff"), true);
    setSemanticsLabel(titleLabel, QStringLiteral("alert_page_dialog__title"));
    layout->addWidget(titleLabel);
    layout->addSpacing(12);
    auto* messageLabel = centred(message, 15, QStringLiteral("rgba(255,255,255,153)"), false);
    // A fixed width of 560 with a minimum height of heightForWidth(560) reserves room for every
    // wrapped line, so the message is not clipped vertically.
    messageLabel->setFixedWidth(560);
    messageLabel->setMinimumHeight(messageLabel->heightForWidth(560));
    setSemanticsLabel(messageLabel, QStringLiteral("alert_page_dialog__message"));
    layout->addWidget(messageLabel, 0, Qt::AlignHCenter);
    layout->addSpacing(24);
    auto* button = new QPushButton(buttonTitle);
    button->setFixedSize(320, 44);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: "
                                         "22px; font-weight: bold; font-size: 16px; }")
                              .arg(colors::blue().name()));
    setSemanticsLabel(button, QStringLiteral("alert_page_dialog__confirm_button"));
    // The callback is moved into the lambda; an empty function makes a click do nothing.
    connect(button, &QPushButton::clicked, this, [onConfirm = std::move(onConfirm)] {
        if (onConfirm) {
            onConfirm();
        }
    });
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addStretch(2);
}

} // namespace vandrel::screens
