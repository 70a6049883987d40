/*
 * Draws every picture the editor uses in code. The slider's images are drawn at the size the
 * caller asks for, through icon_painter::image. The button icons are drawn on a fixed 64 px grid
 * through icon_painter::square and wrapped in a QIcon. Each drawing lambda captures only its
 * colour or direction.
 */
#include "app/trim_editor/trim_images.h"

#include "app/views/common/icon_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace vandrel::trim_editor {

namespace icon_painter = screens::icon_painter;

namespace {

// The buttons' pictures are drawn on a 64 x 64 grid and scaled by the buttons.
constexpr int kIconSize = 64;

QIcon drawnIcon(const std::function<void(QPainter&)>& draw)
{
    // Adapts a drawing that needs only the painter to the square painter's callback, dropping its
    // second argument.
    return QIcon(icon_painter::square(kIconSize, [&](QPainter& painter, qreal) { draw(painter); }));
}

} // namespace

QImage TrimImages::clipCover(QSize size)
{
    return icon_painter::image(size, QColor(0, 0, 0, 150), [](QPainter& painter, qreal w, qreal h) {
        painter.setPen(QPen(QColor(255, 255, 255, 60), 3));
        // Lines that leave one edge where the next tile's lines enter.
        for (qreal x = -h; x < w + h; x += 10) {
            // Each line climbs h while moving h to the right, so starting at x = -h is the first
            // that still reaches the top-left corner. On 58 x 50 that gives x from -50 to 100 in
            // 10 px steps, 16 lines.
            painter.drawLine(QPointF(x, h), QPointF(x + h, 0));
        }
    });
}

QImage TrimImages::whiteArrow(QSize size, Qt::ArrowType direction)
{
    return icon_painter::image(size, Qt::transparent, [direction](QPainter& painter, qreal w, qreal h) {
        // The arrow is drawn pointing left; any other direction mirrors it about the vertical
        // centre, so both arrows share one path.
        if (direction != Qt::LeftArrow) {
            painter.translate(w, 0);
            painter.scale(-1, 1);
        }
        // The stroke scales with the width: about 8.3 px on a 50 px image.
        painter.setPen(icon_painter::roundPen(Qt::white, w / 6.0));
        QPainterPath path;
        path.moveTo(w * 0.7, h * 0.15);
        path.lineTo(w * 0.3, h * 0.5);
        path.lineTo(w * 0.7, h * 0.85);
        painter.drawPath(path);
    });
}

QImage TrimImages::indicator(QSize size)
{
    return icon_painter::image(size, Qt::transparent, [](QPainter& painter, qreal w, qreal h) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        // A white bar 30 % of the width wide, with a narrower accent bar inset by 4 % at top and
        // bottom.
        painter.drawRoundedRect(QRectF(w * 0.35, 0, w * 0.3, h), w * 0.15, w * 0.15);
        painter.setBrush(accent());
        painter.drawRoundedRect(QRectF(w * 0.42, h * 0.04, w * 0.16, h * 0.92), w * 0.08, w * 0.08);
    });
}

QIcon TrimImages::cancelIcon(const QColor& color)
{
    return drawnIcon([color](QPainter& p) {
        p.setPen(icon_painter::roundPen(color, 4));
        p.drawEllipse(QRectF(6, 6, 52, 52));
        icon_painter::cross(p, kIconSize, 22.0 / kIconSize);
    });
}

QIcon TrimImages::confirmIcon(const QColor& color)
{
    return drawnIcon([color](QPainter& p) {
        // A filled disc in the given colour with a white check stroke over it.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(4, 4, 56, 56));
        p.setPen(icon_painter::roundPen(Qt::white, 6));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({ { 18, 33 }, { 28, 43 }, { 46, 22 } }));
    });
}

QIcon TrimImages::trimIcon(const QColor& color)
{
    return drawnIcon([color](QPainter& p) {
        p.setPen(icon_painter::roundPen(color, 4));
        // Two small rings at the left, with a line leaving each and crossing the other.
        p.drawEllipse(QRectF(8, 8, 14, 14));
        p.drawEllipse(QRectF(8, 42, 14, 14));
        p.drawLine(QPointF(20, 20), QPointF(56, 48));
        p.drawLine(QPointF(20, 44), QPointF(56, 16));
    });
}

QIcon TrimImages::eraserIcon(const QColor& color)
{
    return drawnIcon([color](QPainter& p) {
        p.setPen(icon_painter::roundPen(color, 4));
        // The outline first, then a line across it and a base line along the bottom.
        p.drawPolygon(QPolygonF({ { 10, 40 }, { 36, 12 }, { 54, 30 }, { 34, 52 }, { 20, 52 } }));
        p.drawLine(QPointF(24, 26), QPointF(42, 44));
        p.drawLine(QPointF(34, 52), QPointF(56, 52));
    });
}

QIcon TrimImages::undoIcon(const QColor& color)
{
    return drawnIcon([color](QPainter& p) {
        p.setPen(icon_painter::roundPen(color, 5));
        icon_painter::undoArrow(p, kIconSize);
    });
}

QIcon TrimImages::playIcon(const QColor& color)
{
    return drawnIcon([color](QPainter& p) { icon_painter::playTriangle(p, kIconSize, color); });
}

QIcon TrimImages::pauseIcon(const QColor& color)
{
    return drawnIcon([color](QPainter& p) { icon_painter::pauseBars(p, kIconSize, color); });
}

} // namespace vandrel::trim_editor
