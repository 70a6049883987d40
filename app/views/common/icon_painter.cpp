/*
 * Builds the program's pictures by handing a QPainter to a caller's drawing function. pixmap and
 * square make transparent, antialiased pixmaps sized for the screen's pixel ratio, while image
 * makes a filled image of exact pixels. The shape helpers draw in a square whose coordinates are
 * fractions of the side multiplied by the side, using the caller's pen or a given fill colour.
 */
#include "app/views/common/icon_painter.h"

#include <QGuiApplication>
#include <QPainter>

namespace vandrel::screens::icon_painter {

QPixmap pixmap(QSize size, const std::function<void(QPainter&, qreal, qreal)>& paint)
{
    // Without an application object there is no screen to ask, so the ratio falls back to 1. At
    // ratio 2, a 24×24 request becomes a 48×48 buffer that still reports and paints as 24×24.
    const qreal ratio = qApp != nullptr ? qApp->devicePixelRatio() : 1.0;
    QPixmap result(size * ratio);
    result.setDevicePixelRatio(ratio);
    // A new pixmap's pixels are undefined, so it is cleared before painting.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, size.width(), size.height());
    return result;
}

QPixmap square(int side, const std::function<void(QPainter&, qreal)>& paint)
{
    // The square's side reaches the caller's function as s; the height argument is dropped.
    return pixmap(QSize(side, side), [&](QPainter& painter, qreal s, qreal) { paint(painter, s); });
}

QImage image(QSize size, const QColor& fill, const std::function<void(QPainter&, qreal, qreal)>& paint)
{
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    result.fill(fill);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, size.width(), size.height());
    return result;
}

QPen roundPen(const QColor& color, qreal width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QPen linePen(const QColor& color, qreal side)
{
    // Example: a 24-pixel icon gets a 2-pixel line (24/12). A 12-pixel icon would get 1, so it is
    // raised to 1.5.
    return roundPen(color, std::max(1.5, side / 12.0));
}

QPainterPath polyline(qreal side, std::initializer_list<QPointF> fractions, bool closed)
{
    QPainterPath path;
    for (const QPointF& point : fractions) {
        // The first point starts the path and each later one extends it; with side 24, the
        // fraction (0.5, 0.25) lands at (12, 6).
        if (path.elementCount() == 0) {
            path.moveTo(point * side);
        } else {
            path.lineTo(point * side);
        }
    }
    if (closed) {
        path.closeSubpath();
    }
    return path;
}

void cross(QPainter& painter, qreal s, qreal inset)
{
    // The two diagonals of a square inset by `inset` of the side on every edge; inset 0.26 on side
    // 24 runs from about 6.24 to 17.76.
    painter.drawLine(QPointF(s * inset, s * inset), QPointF(s * (1 - inset), s * (1 - inset)));
    painter.drawLine(QPointF(s * (1 - inset), s * inset), QPointF(s * inset, s * (1 - inset)));
}

void checkMark(QPainter& painter, qreal s)
{
    const QPainterPath path = polyline(s, { { 0.2, 0.52 }, { 0.42, 0.74 }, { 0.82, 0.3 } });
    painter.drawPath(path);
}

void chevron(QPainter& painter, qreal s, Qt::ArrowType direction)
{
    const bool left = direction == Qt::LeftArrow;
    QPainterPath path;
    path.moveTo(s * (left ? 0.62 : 0.38), s * 0.22);
    path.lineTo(s * (left ? 0.34 : 0.66), s * 0.5);
    path.lineTo(s * (left ? 0.62 : 0.38), s * 0.78);
    painter.drawPath(path);
}

void playTriangle(QPainter& painter, qreal s, const QColor& color)
{
    const QPainterPath path = polyline(s, { { 0.3, 0.18 }, { 0.82, 0.5 }, { 0.3, 0.82 } }, true);
    painter.fillPath(path, color);
}

void pauseBars(QPainter& painter, qreal s, const QColor& color)
{
    QPainterPath bars;
    bars.addRoundedRect(QRectF(s * 0.24, s * 0.18, s * 0.18, s * 0.64), s * 0.04, s * 0.04);
    bars.addRoundedRect(QRectF(s * 0.58, s * 0.18, s * 0.18, s * 0.64), s * 0.04, s * 0.04);
    painter.fillPath(bars, color);
}

void undoArrow(QPainter& painter, qreal s, bool mirrored)
{
    painter.save();
    // Mirroring flips x about the square's centre: translate by the side, then scale x by -1.
    if (mirrored) {
        painter.translate(s, 0);
        painter.scale(-1, 1);
    }
    QPainterPath path;
    path.moveTo(s * 0.25, s * 0.42);
    path.lineTo(s * 0.62, s * 0.42);
    path.arcTo(QRectF(s * 0.42, s * 0.42, s * 0.4, s * 0.36), 90, -180);
    path.lineTo(s * 0.35, s * 0.78);
    painter.drawPath(path);
    const QPainterPath head = polyline(s, { { 0.4, 0.27 }, { 0.25, 0.42 }, { 0.4, 0.57 } });
    painter.drawPath(head);
    painter.restore();
}

} // namespace vandrel::screens::icon_painter
