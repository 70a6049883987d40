#include "app/recorder/recorder_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace vandrel::recorder::icons {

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

QPen pen(const QColor& color, qreal width)
{
    QPen result(color, width);
    result.setCapStyle(Qt::RoundCap);
    result.setJoinStyle(Qt::RoundJoin);
    return result;
}

} // namespace

QPixmap switchCamera(int size, const QColor& color, bool front)
{
    return draw(size, [&](QPainter& p, qreal s) {
        p.setPen(pen(color, s * 0.08));
        const QRectF body(s * 0.12, s * 0.28, s * 0.76, s * 0.52);
        p.drawRoundedRect(body, s * 0.08, s * 0.08);
        p.drawLine(QPointF(s * 0.36, s * 0.28), QPointF(s * 0.42, s * 0.18));
        p.drawLine(QPointF(s * 0.42, s * 0.18), QPointF(s * 0.58, s * 0.18));
        p.drawLine(QPointF(s * 0.58, s * 0.18), QPointF(s * 0.64, s * 0.28));
        // A face for the front camera, a lens for the back one.
        if (front) {
            p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.08, s * 0.08);
            p.drawArc(QRectF(s * 0.36, s * 0.56, s * 0.28, s * 0.2), 0, 180 * 16);
        } else {
            p.drawEllipse(QPointF(s * 0.5, s * 0.54), s * 0.15, s * 0.15);
        }
    });
}

QPixmap flash(int size, const QColor& color, bool on)
{
    return draw(size, [&](QPainter& p, qreal s) {
        QPainterPath bolt;
        bolt.moveTo(s * 0.56, s * 0.08);
        bolt.lineTo(s * 0.26, s * 0.54);
        bolt.lineTo(s * 0.48, s * 0.54);
        bolt.lineTo(s * 0.40, s * 0.92);
        bolt.lineTo(s * 0.74, s * 0.42);
        bolt.lineTo(s * 0.52, s * 0.42);
        bolt.closeSubpath();
        if (on) {
            p.fillPath(bolt, color);
        } else {
            p.setPen(pen(color, s * 0.06));
            p.drawPath(bolt);
            p.drawLine(QPointF(s * 0.14, s * 0.14), QPointF(s * 0.86, s * 0.86));
        }
    });
}

QPixmap close(int size, const QColor& color)
{
    return draw(size, [&](QPainter& p, qreal s) {
        p.setPen(pen(color, s * 0.1));
        p.drawLine(QPointF(s * 0.22, s * 0.22), QPointF(s * 0.78, s * 0.78));
        p.drawLine(QPointF(s * 0.78, s * 0.22), QPointF(s * 0.22, s * 0.78));
    });
}

QPixmap check(int size, const QColor& color)
{
    return draw(size, [&](QPainter& p, qreal s) {
        p.setPen(pen(color, s * 0.12));
        p.drawLine(QPointF(s * 0.18, s * 0.52), QPointF(s * 0.42, s * 0.76));
        p.drawLine(QPointF(s * 0.42, s * 0.76), QPointF(s * 0.84, s * 0.28));
    });
}

QPixmap timeLapse(int size, const QColor& color)
{
    return draw(size, [&](QPainter& p, qreal s) {
        p.setPen(pen(color, s * 0.09));
        p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.38, s * 0.38);
        p.drawLine(QPointF(s * 0.5, s * 0.5), QPointF(s * 0.5, s * 0.26));
        p.drawLine(QPointF(s * 0.5, s * 0.5), QPointF(s * 0.68, s * 0.6));
    });
}

QPixmap screenRotation(int size, const QColor& color)
{
    return draw(size, [&](QPainter& p, qreal s) {
        p.setPen(pen(color, s * 0.05));
        p.save();
        p.translate(s * 0.5, s * 0.5);
        p.rotate(-35);
        p.drawRoundedRect(QRectF(-s * 0.16, -s * 0.3, s * 0.32, s * 0.6), s * 0.05, s * 0.05);
        p.restore();
        p.drawArc(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88), 100 * 16, 70 * 16);
        p.drawArc(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88), 280 * 16, 70 * 16);
    });
}

} // namespace vandrel::recorder::icons
