/*
 * Draws each recorder icon as vector strokes through the shared square helper. Its lambda receives
 * a painter and a side s, and every coordinate and pen width is a fraction of s, so a single
 * drawing serves any requested size.
 */
#include "app/recorder/recorder_icons.h"

#include "app/views/common/icon_painter.h"

#include <QPainter>
#include <QPainterPath>

namespace vandrel::recorder::icons {

using screens::icon_painter::roundPen;
using screens::icon_painter::square;

QPixmap switchCamera(int size, const QColor& color, bool front)
{
    return square(size, [&](QPainter& p, qreal s) {
        p.setPen(roundPen(color, s * 0.08));
        const QRectF body(s * 0.12, s * 0.28, s * 0.76, s * 0.52);
        p.drawRoundedRect(body, s * 0.08, s * 0.08);
        // Three joined lines draw the raised hump on top of the camera body, spanning 0.36 to 0.64
        // of the width.
        p.drawLine(QPointF(s * 0.36, s * 0.28), QPointF(s * 0.42, s * 0.18));
        p.drawLine(QPointF(s * 0.42, s * 0.18), QPointF(s * 0.58, s * 0.18));
        p.drawLine(QPointF(s * 0.58, s * 0.18), QPointF(s * 0.64, s * 0.28));
        // A face for the front camera, a lens for the back one.
        if (front) {
            p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.08, s * 0.08);
            // Qt measures arc angles in sixteenths of a degree, hence 180 * 16 for a half circle.
            p.drawArc(QRectF(s * 0.36, s * 0.56, s * 0.28, s * 0.2), 0, 180 * 16);
        } else {
            p.drawEllipse(QPointF(s * 0.5, s * 0.54), s * 0.15, s * 0.15);
        }
    });
}

QPixmap flash(int size, const QColor& color, bool on)
{
    return square(size, [&](QPainter& p, qreal s) {
        // A closed six-point outline of the bolt in fractions of s; when on it is filled, when off
        // it is stroked and struck through by a diagonal slash.
        const QPainterPath bolt = screens::icon_painter::polyline(s,
            { { 0.56, 0.08 }, { 0.26, 0.54 }, { 0.48, 0.54 }, { 0.40, 0.92 }, { 0.74, 0.42 }, { 0.52, 0.42 } }, true);
        if (on) {
            p.fillPath(bolt, color);
        } else {
            p.setPen(roundPen(color, s * 0.06));
            p.drawPath(bolt);
            p.drawLine(QPointF(s * 0.14, s * 0.14), QPointF(s * 0.86, s * 0.86));
        }
    });
}

QPixmap close(int size, const QColor& color)
{
    return square(size, [&](QPainter& p, qreal s) {
        p.setPen(roundPen(color, s * 0.1));
        screens::icon_painter::cross(p, s, 0.22);
    });
}

QPixmap check(int size, const QColor& color)
{
    return square(size, [&](QPainter& p, qreal s) {
        p.setPen(roundPen(color, s * 0.12));
        screens::icon_painter::checkMark(p, s);
    });
}

QPixmap timeLapse(int size, const QColor& color)
{
    return square(size, [&](QPainter& p, qreal s) {
        p.setPen(roundPen(color, s * 0.09));
        p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.38, s * 0.38);
        // The clock hands: one points straight up to 0.26 s, the other runs down and to the right
        // to (0.68, 0.6) of s.
        p.drawLine(QPointF(s * 0.5, s * 0.5), QPointF(s * 0.5, s * 0.26));
        p.drawLine(QPointF(s * 0.5, s * 0.5), QPointF(s * 0.68, s * 0.6));
    });
}

QPixmap screenRotation(int size, const QColor& color)
{
    return square(size, [&](QPainter& p, qreal s) {
        p.setPen(roundPen(color, s * 0.05));
        p.save();
        p.translate(s * 0.5, s * 0.5);
        // The phone is drawn centred on the origin and turned 35 degrees counter-clockwise;
        // restore then undoes the transform so the arcs use plain coordinates.
        p.rotate(-35);
        p.drawRoundedRect(QRectF(-s * 0.16, -s * 0.3, s * 0.32, s * 0.6), s * 0.05, s * 0.05);
        p.restore();
        // Two 70-degree arcs start at 100 and 280 degrees, so they face each other across the
        // phone.
        p.drawArc(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88), 100 * 16, 70 * 16);
        p.drawArc(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88), 280 * 16, 70 * 16);
    });
}

} // namespace vandrel::recorder::icons
