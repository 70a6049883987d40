/*
 * Draws a checkable switch at a fixed 46 by 26: a pill track, blue when checked, and a round knob
 * at either end, both dimmed when disabled.
 */
#include "app/views/common/toggle_switch.h"

#include "app/views/common/app_colors.h"

#include <QPainter>

namespace vandrel::screens {

ToggleSwitch::ToggleSwitch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

QSize ToggleSwitch::sizeHint() const
{
    return { 46, 26 };
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At 46x26 the track is 44x20, drawn from (1, 3).
    const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
    QColor trackColor = isChecked() ? colors::blue() : colors::lightGrey();
    if (!isEnabled()) {
        trackColor.setAlpha(0x70);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal knob = height() - 4;
    // The knob is 22 across; checked it sits at x = 46 - 22 - 2 = 22, unchecked at 2.
    const qreal x = isChecked() ? width() - knob - 2 : 2;
    painter.setBrush(isEnabled() ? colors::white() : colors::lighterGrey());
    painter.setPen(QPen(QColor(0, 0, 0, 0x30), 1));
    painter.drawEllipse(QRectF(x, 2, knob, knob));
}

} // namespace vandrel::screens
