/*
 * Animates a spinning three-quarter arc: a 16 ms timer turns it by 6 degrees and repaints, and the
 * timer runs only while the widget is shown, so a hidden indicator does no repainting.
 */
#include "app/views/common/activity_indicator.h"

#include "app/views/common/app_colors.h"

#include <QPainter>

namespace vandrel::screens {

ActivityIndicator::ActivityIndicator(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(sizeHint());
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // One full turn takes 60 ticks, about a second at 16 ms each; the modulo keeps the angle
        // within 0 to 359.
        m_angle = (m_angle + 6) % 360;
        update();
    });
}

void ActivityIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(colors::blue(), 4);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRectF arc = QRectF(rect()).adjusted(4, 4, -4, -4);
    // Qt arc angles count sixteenths of a degree, and a negative start angle makes the arc turn
    // clockwise.
    painter.drawArc(arc, -m_angle * 16, 270 * 16);
}

void ActivityIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void ActivityIndicator::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

} // namespace vandrel::screens
