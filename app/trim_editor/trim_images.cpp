#include "app/trim_editor/trim_images.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace vandrel::trim_editor {

namespace {

constexpr int kIconSize = 64;

QIcon drawnIcon(const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    painter.end();
    return QIcon(pixmap);
}

QPen strokePen(const QColor& color, double width = 5)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

} // namespace

QImage TrimImages::clipCover(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0, 0, 0, 150));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 60), 3));
    // Lines that leave one edge where the next tile's lines enter.
    for (int x = -size.height(); x < size.width() + size.height(); x += 10) {
        painter.drawLine(QPointF(x, size.height()), QPointF(x + size.height(), 0));
    }
    return image;
}

QImage TrimImages::whiteArrow(QSize size, Qt::ArrowType direction)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(strokePen(Qt::white, size.width() / 6.0));
    const double w = size.width();
    const double h = size.height();
    QPainterPath path;
    if (direction == Qt::LeftArrow) {
        path.moveTo(w * 0.7, h * 0.15);
        path.lineTo(w * 0.3, h * 0.5);
        path.lineTo(w * 0.7, h * 0.85);
    } else {
        path.moveTo(w * 0.3, h * 0.15);
        path.lineTo(w * 0.7, h * 0.5);
        path.lineTo(w * 0.3, h * 0.85);
    }
    painter.drawPath(path);
    return image;
}

QImage TrimImages::indicator(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = size.width();
    const double h = size.height();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(w * 0.35, 0, w * 0.3, h), w * 0.15, w * 0.15);
    painter.setBrush(accent());
    painter.drawRoundedRect(QRectF(w * 0.42, h * 0.04, w * 0.16, h * 0.92), w * 0.08, w * 0.08);
    return image;
}

QIcon TrimImages::cancelIcon(const QColor& color)
{
    return drawnIcon([color](QPainter& p) {
        p.setPen(strokePen(color, 4));
        p.drawEllipse(QRectF(6, 6, 52, 52));
        p.drawLine(QPointF(22, 22), QPointF(42, 42));
        p.drawLine(QPointF(42, 22), QPointF(22, 42));
    });
}

QIcon TrimImages::confirmIcon(const QColor& color)
{
    return drawnIcon([color](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(4, 4, 56, 56));
        p.setPen(strokePen(Qt::white, 6));
        QPainterPath check;
        check.moveTo(18, 33);
        check.lineTo(28, 43);
        check.lineTo(46, 22);
        p.setBrush(Qt::NoBrush);
        p.drawPath(check);
    });
}

QIcon TrimImages::trimIcon(const QColor& color)
{
    return drawnIcon([color](QPainter& p) {
        p.setPen(strokePen(color, 4));
        p.drawEllipse(QRectF(8, 8, 14, 14));
        p.drawEllipse(QRectF(8, 42, 14, 14));
        p.drawLine(QPointF(20, 20), QPointF(56, 48));
        p.drawLine(QPointF(20, 44), QPointF(56, 16));
    });
}

QIcon TrimImages::eraserIcon(const QColor& color)
{
    return drawnIcon([color](QPainter& p) {
        p.setPen(strokePen(color, 4));
        QPainterPath body;
        body.moveTo(10, 40);
        body.lineTo(36, 12);
        body.lineTo(54, 30);
        body.lineTo(34, 52);
        body.lineTo(20, 52);
        body.closeSubpath();
        p.drawPath(body);
        p.drawLine(QPointF(24, 26), QPointF(42, 44));
        p.drawLine(QPointF(34, 52), QPointF(56, 52));
    });
}

QIcon TrimImages::undoIcon(const QColor& color)
{
    return drawnIcon([color](QPainter& p) {
        p.setPen(strokePen(color, 5));
        QPainterPath arc;
        arc.moveTo(16, 26);
        arc.lineTo(40, 26);
        arc.cubicTo(58, 26, 58, 54, 40, 54);
        arc.lineTo(24, 54);
        p.drawPath(arc);
        QPainterPath head;
        head.moveTo(26, 14);
        head.lineTo(14, 26);
        head.lineTo(26, 38);
        p.drawPath(head);
    });
}

QIcon TrimImages::playIcon(const QColor& color)
{
    return drawnIcon([color](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        QPainterPath triangle;
        triangle.moveTo(18, 10);
        triangle.lineTo(54, 32);
        triangle.lineTo(18, 54);
        triangle.closeSubpath();
        p.drawPath(triangle);
    });
}

QIcon TrimImages::pauseIcon(const QColor& color)
{
    return drawnIcon([color](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(14, 10, 12, 44), 3, 3);
        p.drawRoundedRect(QRectF(38, 10, 12, 44), 3, 3);
    });
}

} // namespace vandrel::trim_editor
