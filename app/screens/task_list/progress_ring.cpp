/*
 * Draws a 44 px ring: a grey full circle, a blue arc for the stored fraction starting at the top
 * and running clockwise, and a bold label in the middle. setProgress clamps the fraction to 0..1,
 * stores it with the label and schedules a repaint.
 */
#include "app/screens/task_list/progress_ring.h"

#include "app/views/common/app_colors.h"

#include <QPainter>

#include <algorithm>

namespace vandrel::screens {

ProgressRing::ProgressRing(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(44, 44);
    // Mouse events go through the ring to the widget below it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProgressRing::setProgress(double fraction, const QString& label)
{
    m_fraction = std::clamp(fraction, 0.0, 1.0);
    m_label = label;
    update();
}

void ProgressRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 4 px pen is centred on the path, so a 3 px inset keeps the whole stroke inside the
    // widget.
    const QRectF ring = QRectF(rect()).adjusted(3, 3, -3, -3);
    painter.setPen(QPen(colors::lightGrey(), 4));
    painter.drawEllipse(ring);
    QPen fill(colors::blue(), 4);
    fill.setCapStyle(Qt::RoundCap);
    painter.setPen(fill);
    // Qt angles are in sixteenths of a degree; 90*16 is the top, and a negative span runs
    // clockwise, so 0.25 gives -1440, a quarter turn.
    painter.drawArc(ring, 90 * 16, -int(m_fraction * 360 * 16));
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(colors::black());
    painter.drawText(rect(), Qt::AlignCenter, m_label);
}

} // namespace vandrel::screens
