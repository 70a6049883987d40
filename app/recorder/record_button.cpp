/*
 * Paints the round record button from its status and its enabled state; setStatus repaints only
 * when the status changes.
 */
#include "app/recorder/record_button.h"

#include <QPainter>

namespace vandrel::recorder {

RecordButton::RecordButton(QWidget* parent)
    : QAbstractButton(parent)
{
    // The widget is fixed at the 72 by 72 size hint, and all the geometry below is measured from
    // that rectangle.
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void RecordButton::setStatus(RecordStatus status)
{
    if (m_status != status) {
        m_status = status;
        update();
    }
}

void RecordButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 2-pixel margin on every side: the 72-pixel widget gives a 68-pixel drawing area.
    const QRectF area = QRectF(rect()).adjusted(2, 2, -2, -2);
    const QColor red(0xe5, 0x39, 0x35);
    if (m_status == RecordStatus::recording) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 200));
        painter.drawEllipse(area);
        painter.setBrush(isEnabled() ? red : QColor(0x9e, 0x9e, 0x9e));
        // Two bars, each 12% of the width and 40% of the height, set either side of the centre;
        // for 68 pixels each bar is about 8.2 by 27.2 pixels.
        const qreal barWidth = area.width() * 0.12;
        const qreal barHeight = area.height() * 0.4;
        const QPointF centre = area.center();
        painter.drawRoundedRect(
            QRectF(centre.x() - barWidth * 1.6, centre.y() - barHeight / 2, barWidth, barHeight), 2, 2);
        painter.drawRoundedRect(
            QRectF(centre.x() + barWidth * 0.6, centre.y() - barHeight / 2, barWidth, barHeight), 2, 2);
        return;
    }
    painter.setPen(QPen(isEnabled() ? QColor(Qt::white) : QColor(255, 255, 255, 90), 4));
    painter.setBrush(Qt::NoBrush);
    // The 4-pixel ring is inset another 2 pixels so that its stroke stays inside the area.
    painter.drawEllipse(area.adjusted(2, 2, -2, -2));
    painter.setPen(Qt::NoPen);
    painter.setBrush(isEnabled() ? red : QColor(0x9e, 0x9e, 0x9e));
    // Inset 9 pixels per side, the disc is 50 pixels across within the 68-pixel area.
    painter.drawEllipse(area.adjusted(9, 9, -9, -9));
}

} // namespace vandrel::recorder
