/*
 * Draws a rotating three-quarter arc. A timer advances the arc only while the widget is shown.
 */
#include "app/recorder/busy_indicator.h"

#include <QPainter>

namespace vandrel::recorder {

BusyIndicator::BusyIndicator(QColor color, QWidget* parent)
    : QWidget(parent)
    , m_color(std::move(color))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
    // The arc moves 12 degrees every 40 ms: 25 steps a second, one full turn in 1.2 s.
    m_timer.setInterval(40);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 12) % 360;
        update();
    });
}

void BusyIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, 4);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Qt angles are in sixteenths of a degree, and a negative start turns the arc clockwise. The
    // 4-pixel inset keeps the 4-pixel round-capped pen inside the 36-pixel square.
    painter.drawArc(rect().adjusted(4, 4, -4, -4), -m_angle * 16, 270 * 16);
}

void BusyIndicator::showEvent(QShowEvent*)
{
    m_timer.start();
}

void BusyIndicator::hideEvent(QHideEvent*)
{
    m_timer.stop();
}

} // namespace vandrel::recorder
