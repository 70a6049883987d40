/*
 * Draws simple line and dot icons into square transparent pixmaps matched to the application's
 * device pixel ratio. Each public function hands draw a lambda; draw prepares the pixmap and an
 * antialiased painter, then the lambda plots its shape in logical coordinates given as fractions
 * of the size s, so one set of proportions serves any size. Stroked icons share linePen, whose
 * rounded line grows with the size.
 */
#include "app/screens/view_common/icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace vandrel::screens::icons {

namespace {

QPixmap draw(int size, const std::function<void(QPainter&, qreal)>& paint)
{
    // Falls back to a ratio of 1 when no application object exists.
    const qreal ratio = qApp != nullptr ? qApp->devicePixelRatio() : 1.0;
    // The bitmap is size times ratio in physical pixels while painting stays in 0..size logical
    // units: 24 at ratio 2 gives a 48x48 bitmap.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, size);
    return pixmap;
}

QPen linePen(const QColor& color, qreal size)
{
    // The width is size/12 but never under 1.5: 24 gives 2, while 12 would give 1 and is raised to
    // 1.5.
    QPen pen(color, std::max(1.5, size / 12.0));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

} // namespace

// An open chevron with its point at 0.66 across and halfway down.
QPixmap chevronRight(int size, const QColor& color)
{
    return draw(size, [&](QPainter& painter, qreal s) {
        painter.setPen(linePen(color, s));
        QPainterPath path;
        path.moveTo(s * 0.38, s * 0.22);
        path.lineTo(s * 0.66, s * 0.5);
        path.lineTo(s * 0.38, s * 0.78);
        painter.drawPath(path);
    });
}

// The lens circle spans 0.18 to 0.68, and the handle runs diagonally from 0.6 to the corner at
// 0.84.
QPixmap search(int size, const QColor& color)
{
    return draw(size, [&](QPainter& painter, qreal s) {
        painter.setPen(linePen(color, s));
        painter.drawEllipse(QRectF(s * 0.18, s * 0.18, s * 0.5, s * 0.5));
        painter.drawLine(QPointF(s * 0.6, s * 0.6), QPointF(s * 0.84, s * 0.84));
    });
}

QPixmap close(int size, const QColor& color)
{
    return draw(size, [&](QPainter& painter, qreal s) {
        painter.setPen(linePen(color, s));
        painter.drawLine(QPointF(s * 0.26, s * 0.26), QPointF(s * 0.74, s * 0.74));
        painter.drawLine(QPointF(s * 0.74, s * 0.26), QPointF(s * 0.26, s * 0.74));
    });
}

QPixmap dragIndicator(int size, const QColor& color)
{
    return draw(size, [&](QPainter& painter, qreal s) {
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

// The mirror of chevronRight about the vertical centre: 1-0.66 gives 0.34 and 1-0.38 gives 0.62.
QPixmap chevronLeft(int size, const QColor& color)
{
    return draw(size, [&](QPainter& painter, qreal s) {
        painter.setPen(linePen(color, s));
        QPainterPath path;
        path.moveTo(s * 0.62, s * 0.22);
        path.lineTo(s * 0.34, s * 0.5);
        path.lineTo(s * 0.62, s * 0.78);
        painter.drawPath(path);
    });
}

// A shaft from 0.22 to 0.8 with its head at the left end; arrowForward mirrors it about the
// centre.
QPixmap arrowBack(int size, const QColor& color)
{
    return draw(size, [&](QPainter& painter, qreal s) {
        painter.setPen(linePen(color, s));
        painter.drawLine(QPointF(s * 0.22, s * 0.5), QPointF(s * 0.8, s * 0.5));
        QPainterPath head;
        head.moveTo(s * 0.46, s * 0.26);
        head.lineTo(s * 0.22, s * 0.5);
        head.lineTo(s * 0.46, s * 0.74);
        painter.drawPath(head);
    });
}

// The mirror of arrowBack: the shaft runs from 0.2 to 0.78 and the head points right at 0.78.
QPixmap arrowForward(int size, const QColor& color)
{
    return draw(size, [&](QPainter& painter, qreal s) {
        painter.setPen(linePen(color, s));
        painter.drawLine(QPointF(s * 0.2, s * 0.5), QPointF(s * 0.78, s * 0.5));
        QPainterPath head;
        head.moveTo(s * 0.54, s * 0.26);
        head.lineTo(s * 0.78, s * 0.5);
        head.lineTo(s * 0.54, s * 0.74);
        painter.drawPath(head);
    });
}

// Arc angles are in sixteenths of a degree, so 0 to 180*16 draws the upper half of the shackle;
// its ends lie at y 0.34, the centre of the arc's rectangle.
QPixmap lock(int size, const QColor& color)
{
    return draw(size, [&](QPainter& painter, qreal s) {
        painter.setPen(linePen(color, s));
        painter.drawArc(QRectF(s * 0.32, s * 0.14, s * 0.36, s * 0.4), 0, 180 * 16);
        // The legs join the arc's ends at 0.34 to the top of the body at 0.46.
        painter.drawLine(QPointF(s * 0.32, s * 0.34), QPointF(s * 0.32, s * 0.46));
        painter.drawLine(QPointF(s * 0.68, s * 0.34), QPointF(s * 0.68, s * 0.46));
        // The body is filled with the colour and also outlined by the line pen.
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(s * 0.22, s * 0.46, s * 0.56, s * 0.4), s * 0.06, s * 0.06);
    });
}

QPixmap check(int size, const QColor& color)
{
    return draw(size, [&](QPainter& painter, qreal s) {
        painter.setPen(linePen(color, s));
        QPainterPath path;
        path.moveTo(s * 0.2, s * 0.52);
        path.lineTo(s * 0.42, s * 0.74);
        path.lineTo(s * 0.82, s * 0.3);
        painter.drawPath(path);
    });
}

// A circle with a stem below a dot; the pen's round cap makes drawPoint render the dot.
QPixmap info(int size, const QColor& color)
{
    return draw(size, [&](QPainter& painter, qreal s) {
        painter.setPen(linePen(color, s));
        painter.drawEllipse(QRectF(s * 0.12, s * 0.12, s * 0.76, s * 0.76));
        painter.drawLine(QPointF(s * 0.5, s * 0.46), QPointF(s * 0.5, s * 0.7));
        painter.drawPoint(QPointF(s * 0.5, s * 0.32));
    });
}

// An upward arrow whose shaft ends at 0.64, inside the height of an open tray that spans 0.62 to
// 0.82.
QPixmap upload(int size, const QColor& color)
{
    return draw(size, [&](QPainter& painter, qreal s) {
        painter.setPen(linePen(color, s));
        painter.drawLine(QPointF(s * 0.5, s * 0.18), QPointF(s * 0.5, s * 0.64));
        QPainterPath head;
        head.moveTo(s * 0.3, s * 0.38);
        head.lineTo(s * 0.5, s * 0.18);
        head.lineTo(s * 0.7, s * 0.38);
        painter.drawPath(head);
        QPainterPath tray;
        tray.moveTo(s * 0.18, s * 0.62);
        tray.lineTo(s * 0.18, s * 0.82);
        tray.lineTo(s * 0.82, s * 0.82);
        tray.lineTo(s * 0.82, s * 0.62);
        painter.drawPath(tray);
    });
}

// A closed five-point outline of a pencil slanting from the tip at bottom left to the top right.
QPixmap edit(int size, const QColor& color)
{
    return draw(size, [&](QPainter& painter, qreal s) {
        painter.setPen(linePen(color, s));
        QPainterPath pencil;
        pencil.moveTo(s * 0.2, s * 0.8);
        pencil.lineTo(s * 0.24, s * 0.62);
        pencil.lineTo(s * 0.64, s * 0.22);
        pencil.lineTo(s * 0.78, s * 0.36);
        pencil.lineTo(s * 0.38, s * 0.76);
        pencil.closeSubpath();
        painter.drawPath(pencil);
    });
}

} // namespace vandrel::screens::icons
