/*
 * Draws the eye icon on a square pixmap: two quadratic curves meeting at the sides form the
 * outline, a circle of radius 0.13 times the side forms the pupil, and an optional diagonal stroke
 * crosses it out.
 */
#include "app/screens/login/login_icons.h"

#include "app/views/common/icon_painter.h"

#include <QPainter>
#include <QPainterPath>

namespace vandrel::screens::login_icons {

QPixmap eye(int size, const QColor& color, bool crossedOut)
{
    return icon_painter::square(size, [&](QPainter& painter, qreal s) {
        painter.setPen(icon_painter::linePen(color, s));
        QPainterPath outline;
        outline.moveTo(s * 0.08, s * 0.5);
        outline.quadTo(s * 0.5, s * 0.1, s * 0.92, s * 0.5);
        outline.quadTo(s * 0.5, s * 0.9, s * 0.08, s * 0.5);
        painter.drawPath(outline);
        painter.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.13, s * 0.13);
        if (crossedOut) {
            painter.drawLine(QPointF(s * 0.15, s * 0.15), QPointF(s * 0.85, s * 0.85));
        }
    });
}

} // namespace vandrel::screens::login_icons
