#include "app/timeline_editor/editor_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace vandrel::timeline_editor::icons {

namespace {

void paint(QPainter& p, Kind kind, qreal s)
{
    switch (kind) {
    case Kind::play: {
        QPainterPath path;
        path.moveTo(s * 0.3, s * 0.2);
        path.lineTo(s * 0.8, s * 0.5);
        path.lineTo(s * 0.3, s * 0.8);
        path.closeSubpath();
        p.fillPath(path, p.pen().color());
        break;
    }
    case Kind::pause:
        p.fillRect(QRectF(s * 0.28, s * 0.2, s * 0.14, s * 0.6), p.pen().color());
        p.fillRect(QRectF(s * 0.58, s * 0.2, s * 0.14, s * 0.6), p.pen().color());
        break;
    case Kind::undo:
    case Kind::redo: {
        p.save();
        if (kind == Kind::redo) {
            p.translate(s, 0);
            p.scale(-1, 1);
        }
        QPainterPath path;
        path.moveTo(s * 0.25, s * 0.42);
        path.lineTo(s * 0.62, s * 0.42);
        path.arcTo(QRectF(s * 0.42, s * 0.42, s * 0.4, s * 0.36), 90, -180);
        path.lineTo(s * 0.35, s * 0.78);
        p.drawPath(path);
        p.drawLine(QPointF(s * 0.25, s * 0.42), QPointF(s * 0.4, s * 0.27));
        p.drawLine(QPointF(s * 0.25, s * 0.42), QPointF(s * 0.4, s * 0.57));
        p.restore();
        break;
    }
    case Kind::chevronLeft:
        p.drawLine(QPointF(s * 0.62, s * 0.2), QPointF(s * 0.35, s * 0.5));
        p.drawLine(QPointF(s * 0.35, s * 0.5), QPointF(s * 0.62, s * 0.8));
        break;
    case Kind::split:
        p.drawPolyline(
            QPolygonF({ { s * 0.2, s * 0.2 }, { s * 0.4, s * 0.2 }, { s * 0.4, s * 0.8 }, { s * 0.2, s * 0.8 } }));
        p.drawPolyline(
            QPolygonF({ { s * 0.8, s * 0.2 }, { s * 0.6, s * 0.2 }, { s * 0.6, s * 0.8 }, { s * 0.8, s * 0.8 } }));
        break;
    case Kind::trash:
        p.drawLine(QPointF(s * 0.2, s * 0.28), QPointF(s * 0.8, s * 0.28));
        p.drawLine(QPointF(s * 0.4, s * 0.18), QPointF(s * 0.6, s * 0.18));
        p.drawRoundedRect(QRectF(s * 0.28, s * 0.28, s * 0.44, s * 0.54), s * 0.06, s * 0.06);
        p.drawLine(QPointF(s * 0.43, s * 0.4), QPointF(s * 0.43, s * 0.7));
        p.drawLine(QPointF(s * 0.57, s * 0.4), QPointF(s * 0.57, s * 0.7));
        break;
    case Kind::close:
        p.drawLine(QPointF(s * 0.25, s * 0.25), QPointF(s * 0.75, s * 0.75));
        p.drawLine(QPointF(s * 0.75, s * 0.25), QPointF(s * 0.25, s * 0.75));
        break;
    }
}

QPixmap draw(Kind kind, const QColor& color, int size)
{
    const qreal ratio = qApp != nullptr ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, std::max(1.5, size / 12.0));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    paint(painter, kind, size);
    return pixmap;
}

} // namespace

QIcon icon(Kind kind, const QColor& color, const QColor& disabledColor, int size)
{
    QIcon result;
    result.addPixmap(draw(kind, color, size), QIcon::Normal);
    result.addPixmap(draw(kind, disabledColor, size), QIcon::Disabled);
    return result;
}

} // namespace vandrel::timeline_editor::icons
