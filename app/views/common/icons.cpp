/*
 * Draws each named icon as a square pixmap through icon_painter::square, so every icon matches the
 * screen's pixel ratio and is laid out in fractions of its side. Line icons stroke with linePen in
 * the given colour, while the drag indicator's dots and the lock's body are filled with it. The
 * back and forward arrows share one private drawing and differ only by a mirror.
 */
#include "app/views/common/icons.h"

#include "app/views/common/icon_painter.h"

#include <QPainter>
#include <QPainterPath>

namespace vandrel::screens::icons {

using icon_painter::linePen;
using icon_painter::square;

namespace {

// A straight arrow pointing left, or mirrored to point right.
QPixmap arrow(int size, const QColor& color, bool forward)
{
    // For forward, the painter is mirrored about the square's centre before anything is drawn, so
    // the same left-pointing shaft and head come out pointing right.
    return square(size, [&](QPainter& painter, qreal s) {
        if (forward) {
            painter.translate(s, 0);
            painter.scale(-1, 1);
        }
        painter.setPen(linePen(color, s));
        painter.drawLine(QPointF(s * 0.22, s * 0.5), QPointF(s * 0.8, s * 0.5));
        // The head's tip sits on the shaft's left end at (0.22, 0.5), so the two meet.
        const QPainterPath head = icon_painter::polyline(s, { { 0.46, 0.26 }, { 0.22, 0.5 }, { 0.46, 0.74 } });
        painter.drawPath(head);
    });
}

} // namespace

QPixmap chevronRight(int size, const QColor& color)
{
    return square(size, [&](QPainter& painter, qreal s) {
        painter.setPen(linePen(color, s));
        icon_painter::chevron(painter, s, Qt::RightArrow);
    });
}

QPixmap search(int size, const QColor& color)
{
    return square(size, [&](QPainter& painter, qreal s) {
        painter.setPen(linePen(color, s));
        // The lens circle spans 0.18 to 0.68 of the side. The handle starts at 0.6, just inside
        // the circle's lower right edge, and runs out to 0.84.
        painter.drawEllipse(QRectF(s * 0.18, s * 0.18, s * 0.5, s * 0.5));
        painter.drawLine(QPointF(s * 0.6, s * 0.6), QPointF(s * 0.84, s * 0.84));
    });
}

QPixmap close(int size, const QColor& color)
{
    return square(size, [&](QPainter& painter, qreal s) {
        painter.setPen(linePen(color, s));
        icon_painter::cross(painter, s, 0.26);
    });
}

QPixmap dragIndicator(int size, const QColor& color)
{
    return square(size, [&](QPainter& painter, qreal s) {
        // With no pen, the six dots are only filled. Each dot's radius is 0.08 of the side, in two
        // columns at 0.4 and 0.6 and three rows at 0.3, 0.5 and 0.7; on a 20-pixel icon the first
        // dot sits at (8, 6) with radius 1.6.
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        const qreal r = s * 0.08;
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 2; ++column) {
                painter.drawEllipse(QPointF(s * (0.4 + 0.2 * column), s * (0.3 + 0.2 * row)), r, r);
            }
        }
    });
}

QPixmap chevronLeft(int size, const QColor& color)
{
    return square(size, [&](QPainter& painter, qreal s) {
        painter.setPen(linePen(color, s));
        icon_painter::chevron(painter, s, Qt::LeftArrow);
    });
}

QPixmap arrowBack(int size, const QColor& color)
{
    return arrow(size, color, false);
}

QPixmap arrowForward(int size, const QColor& color)
{
    return arrow(size, color, true);
}

QPixmap lock(int size, const QColor& color)
{
    return square(size, [&](QPainter& painter, qreal s) {
        painter.setPen(linePen(color, s));
        // Qt arc angles are in sixteenths of a degree, so 180 * 16 is the upper half circle that
        // forms the shackle. The two short lines carry its ends at 0.34 down to the body at 0.46.
        painter.drawArc(QRectF(s * 0.32, s * 0.14, s * 0.36, s * 0.4), 0, 180 * 16);
        painter.drawLine(QPointF(s * 0.32, s * 0.34), QPointF(s * 0.32, s * 0.46));
        painter.drawLine(QPointF(s * 0.68, s * 0.34), QPointF(s * 0.68, s * 0.46));
        // The brush set here fills the body, which still gets the pen's outline.
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(s * 0.22, s * 0.46, s * 0.56, s * 0.4), s * 0.06, s * 0.06);
    });
}

QPixmap check(int size, const QColor& color)
{
    return square(size, [&](QPainter& painter, qreal s) {
        painter.setPen(linePen(color, s));
        icon_painter::checkMark(painter, s);
    });
}

QPixmap info(int size, const QColor& color)
{
    return square(size, [&](QPainter& painter, qreal s) {
        painter.setPen(linePen(color, s));
        painter.drawEllipse(QRectF(s * 0.12, s * 0.12, s * 0.76, s * 0.76));
        painter.drawLine(QPointF(s * 0.5, s * 0.46), QPointF(s * 0.5, s * 0.7));
        // The i's dot is a single point, drawn as wide as the round-capped pen.
        painter.drawPoint(QPointF(s * 0.5, s * 0.32));
    });
}

QPixmap upload(int size, const QColor& color)
{
    return square(size, [&](QPainter& painter, qreal s) {
        painter.setPen(linePen(color, s));
        painter.drawLine(QPointF(s * 0.5, s * 0.18), QPointF(s * 0.5, s * 0.64));
        const QPainterPath head = icon_painter::polyline(s, { { 0.3, 0.38 }, { 0.5, 0.18 }, { 0.7, 0.38 } });
        painter.drawPath(head);
        const QPainterPath tray
            = icon_painter::polyline(s, { { 0.18, 0.62 }, { 0.18, 0.82 }, { 0.82, 0.82 }, { 0.82, 0.62 } });
        painter.drawPath(tray);
    });
}

QPixmap edit(int size, const QColor& color)
{
    return square(size, [&](QPainter& painter, qreal s) {
        painter.setPen(linePen(color, s));
        const QPainterPath pencil = icon_painter::polyline(
            s, { { 0.2, 0.8 }, { 0.24, 0.62 }, { 0.64, 0.22 }, { 0.78, 0.36 }, { 0.38, 0.76 } }, true);
        painter.drawPath(pencil);
    });
}

} // namespace vandrel::screens::icons
