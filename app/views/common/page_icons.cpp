/*
 * Draws the page icons as vector shapes into square pixmaps through icon_painter::square, which
 * calls each lambda with a painter and the side length s. Every coordinate is a fraction of s, so
 * one drawing serves any size. Outlined icons stroke with linePen in the caller's colour. Filled
 * ones paint a shape in that colour and cut marks into it with markPen's fixed dark colour. done
 * reuses the shared check icon.
 */
#include "app/views/common/page_icons.h"

#include "app/views/common/icon_painter.h"
#include "app/views/common/icons.h"

#include <QPainter>
#include <QPainterPath>

namespace vandrel::screens::page_icons {

namespace {

using icon_painter::linePen;
using icon_painter::square;

// The marks cut into the filled guard-page icons, in the dark of the page behind them.
QPen markPen(qreal size)
{
    // Stroke width is a fourteenth of the side, so a 28-pixel icon gets 2-pixel marks.
    return icon_painter::roundPen(QColor(0x1b, 0x24, 0x3a), size / 14.0);
}

} // namespace

QPixmap defaultUser(int size)
{
    // A white head and body on a pale circle; the body ellipse runs below the circle's edge and is
    // intersected with it so the shoulders end at the outline.
    return square(size, [](QPainter& painter, qreal s) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xcf, 0xd8, 0xe3));
        painter.drawEllipse(QRectF(0, 0, s, s));
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(s * 0.34, s * 0.2, s * 0.32, s * 0.32));
        QPainterPath body;
        body.addEllipse(QRectF(s * 0.18, s * 0.58, s * 0.64, s * 0.6));
        QPainterPath clip;
        clip.addEllipse(QRectF(0, 0, s, s));
        painter.drawPath(body.intersected(clip));
    });
}

QPixmap list(int size, const QColor& color)
{
    return square(size, [&](QPainter& painter, qreal s) {
        painter.setPen(linePen(color, s));
        // Three rows at 28, 50 and 72 percent of the height, each a bullet at 20 percent across
        // and a line from 34 to 82 percent.
        for (const qreal y : { 0.28, 0.5, 0.72 }) {
            painter.drawPoint(QPointF(s * 0.2, s * y));
            painter.drawLine(QPointF(s * 0.34, s * y), QPointF(s * 0.82, s * y));
        }
    });
}

QPixmap importVideo(int size)
{
    return square(size, [](QPainter& painter, qreal s) {
        const QColor blue(0x46, 0x89, 0xf3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xe3, 0xee, 0xfd));
        // A pale folder body with a blue tab showing above its top edge, then a closed three-point
        // polyline filled blue as the play triangle.
        painter.drawRoundedRect(QRectF(s * 0.1, s * 0.22, s * 0.8, s * 0.62), s * 0.06, s * 0.06);
        painter.setBrush(blue);
        QPainterPath tab;
        tab.addRoundedRect(QRectF(s * 0.1, s * 0.16, s * 0.32, s * 0.14), s * 0.04, s * 0.04);
        painter.drawPath(tab);
        const QPainterPath play = icon_painter::polyline(s, { { 0.43, 0.4 }, { 0.63, 0.53 }, { 0.43, 0.66 } }, true);
        painter.drawPath(play);
    });
}

QPixmap recordVideo(int size)
{
    return square(size, [](QPainter& painter, qreal s) {
        const QColor red(0xe5, 0x39, 0x35);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xfd, 0xe6, 0xe6));
        painter.drawRoundedRect(QRectF(s * 0.1, s * 0.26, s * 0.58, s * 0.48), s * 0.06, s * 0.06);
        // The closed four-point polyline is the lens housing to the right of the body, filled with
        // the same pale brush before the brush turns red for the record dot.
        const QPainterPath lens
            = icon_painter::polyline(s, { { 0.68, 0.42 }, { 0.9, 0.3 }, { 0.9, 0.7 }, { 0.68, 0.58 } }, true);
        painter.drawPath(lens);
        painter.setBrush(red);
        painter.drawEllipse(QPointF(s * 0.39, s * 0.5), s * 0.11, s * 0.11);
    });
}

QPixmap shield(int size, const QColor& color)
{
    return square(size, [&](QPainter& painter, qreal s) {
        QPainterPath path;
        path.moveTo(s * 0.5, s * 0.08);
        path.lineTo(s * 0.86, s * 0.22);
        // The outline rises to a peak at the top centre in two straight edges and falls in two
        // cubic curves to a point at the bottom centre.
        path.cubicTo(s * 0.86, s * 0.6, s * 0.7, s * 0.82, s * 0.5, s * 0.94);
        path.cubicTo(s * 0.3, s * 0.82, s * 0.14, s * 0.6, s * 0.14, s * 0.22);
        path.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(path);
        painter.setPen(markPen(s));
        // An exclamation mark: a stroke down the middle and a dot below it.
        painter.drawLine(QPointF(s * 0.5, s * 0.3), QPointF(s * 0.5, s * 0.56));
        painter.drawPoint(QPointF(s * 0.5, s * 0.7));
    });
}

QPixmap help(int size, const QColor& color)
{
    return square(size, [&](QPainter& painter, qreal s) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QRectF(s * 0.08, s * 0.08, s * 0.84, s * 0.84));
        painter.setPen(markPen(s));
        painter.setBrush(Qt::NoBrush);
        QPainterPath question;
        // The hook starts at 160 degrees on its ellipse and sweeps 230 degrees clockwise, then a
        // quadratic curve brings it down to the stem's end at 60 percent.
        question.arcMoveTo(QRectF(s * 0.36, s * 0.24, s * 0.28, s * 0.26), 160);
        question.arcTo(QRectF(s * 0.36, s * 0.24, s * 0.28, s * 0.26), 160, -230);
        question.quadTo(s * 0.5, s * 0.52, s * 0.5, s * 0.6);
        painter.drawPath(question);
        painter.drawPoint(QPointF(s * 0.5, s * 0.74));
    });
}

QPixmap wifiOff(int size, const QColor& color)
{
    return square(size, [&](QPainter& painter, qreal s) {
        painter.setPen(linePen(color, s));
        // Qt arcs take sixteenths of a degree, so both arcs span 100 degrees starting at 40; the
        // diagonal strikes them through.
        painter.drawArc(QRectF(s * 0.1, s * 0.22, s * 0.8, s * 0.7), 40 * 16, 100 * 16);
        painter.drawArc(QRectF(s * 0.24, s * 0.38, s * 0.52, s * 0.46), 40 * 16, 100 * 16);
        painter.drawPoint(QPointF(s * 0.5, s * 0.74));
        painter.drawLine(QPointF(s * 0.16, s * 0.16), QPointF(s * 0.84, s * 0.84));
    });
}

QPixmap done(int size, const QColor& color)
{
    return icons::check(size, color);
}

QPixmap replay(int size, const QColor& color)
{
    return square(size, [&](QPainter& painter, qreal s) {
        painter.setPen(linePen(color, s));
        // A 300-degree arc starting at 100 degrees leaves a gap near the top, where the arrowhead
        // sits at the arc's start.
        painter.drawArc(QRectF(s * 0.2, s * 0.22, s * 0.6, s * 0.6), 100 * 16, 300 * 16);
        const QPainterPath head = icon_painter::polyline(s, { { 0.36, 0.1 }, { 0.5, 0.22 }, { 0.36, 0.34 } });
        painter.drawPath(head);
    });
}

QPixmap stop(int size, const QColor& color)
{
    return square(size, [&](QPainter& painter, qreal s) {
        painter.setPen(linePen(color, s));
        painter.drawEllipse(QRectF(s * 0.12, s * 0.12, s * 0.76, s * 0.76));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(s * 0.37, s * 0.37, s * 0.26, s * 0.26), s * 0.03, s * 0.03);
    });
}

QPixmap logout(int size, const QColor& color)
{
    return square(size, [&](QPainter& painter, qreal s) {
        painter.setPen(linePen(color, s));
        // An open door frame, then an arrow whose shaft starts inside it and whose head points
        // right.
        const QPainterPath door
            = icon_painter::polyline(s, { { 0.5, 0.18 }, { 0.2, 0.18 }, { 0.2, 0.82 }, { 0.5, 0.82 } });
        painter.drawPath(door);
        painter.drawLine(QPointF(s * 0.4, s * 0.5), QPointF(s * 0.84, s * 0.5));
        const QPainterPath head = icon_painter::polyline(s, { { 0.68, 0.34 }, { 0.84, 0.5 }, { 0.68, 0.66 } });
        painter.drawPath(head);
    });
}

} // namespace vandrel::screens::page_icons
