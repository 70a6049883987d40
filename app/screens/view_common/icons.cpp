#include "app/screens/view_common/icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace vandrel::screens::icons {

namespace {

QPixmap draw(int size, const std::function<void(QPainter&, qreal)>& paint)
{
    const qreal ratio = qApp != nullptr ? qApp->devicePixelRatio() : 1.0;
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
    QPen pen(color, std::max(1.5, size / 12.0));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

} // namespace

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

} // namespace vandrel::screens::icons
