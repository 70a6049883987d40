#include "app/screens/login/login_icons.h"

#include "app/screens/view_common/icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

namespace vandrel::screens::login_icons {

QPixmap eye(int size, const QColor& color, bool crossedOut)
{
    const qreal ratio = qApp != nullptr ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QPen pen(color, std::max(1.5, s / 12.0));
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    QPainterPath outline;
    outline.moveTo(s * 0.08, s * 0.5);
    outline.quadTo(s * 0.5, s * 0.1, s * 0.92, s * 0.5);
    outline.quadTo(s * 0.5, s * 0.9, s * 0.08, s * 0.5);
    painter.drawPath(outline);
    painter.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.13, s * 0.13);
    if (crossedOut) {
        painter.drawLine(QPointF(s * 0.15, s * 0.15), QPointF(s * 0.85, s * 0.85));
    }
    return pixmap;
}

} // namespace vandrel::screens::login_icons
