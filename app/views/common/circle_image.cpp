/*
 * Cuts a pixmap to a circle: it scales the image to cover the square, takes its centre and paints
 * it through an elliptical clip onto a transparent pixmap sized for the screen's pixel ratio.
 */
#include "app/views/common/circle_image.h"

#include "app/views/common/page_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace vandrel::screens {

QPixmap circleImage(const QPixmap& image, int diameter)
{
    if (image.isNull()) {
        return page_icons::defaultUser(diameter);
    }
    // With no application object, it falls back to a ratio of 1.
    const qreal ratio = qApp != nullptr ? qApp->devicePixelRatio() : 1.0;
    QPixmap circle(QSize(diameter, diameter) * ratio);
    circle.setDevicePixelRatio(ratio);
    circle.fill(Qt::transparent);
    QPainter painter(&circle);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addEllipse(QRectF(0, 0, diameter, diameter));
    painter.setClipPath(clip);
    // A 200 by 100 image at diameter 40 and ratio 2 scales to 160 by 80, and its centre 80 by 80
    // is taken from x = (160 - 80) / 2 = 40, y = 0.
    const QPixmap scaled
        = image.scaled(QSize(diameter, diameter) * ratio, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter.drawPixmap(QRectF(0, 0, diameter, diameter), scaled,
        QRectF((scaled.width() - diameter * ratio) / 2, (scaled.height() - diameter * ratio) / 2, diameter * ratio,
            diameter * ratio));
    return circle;
}

} // namespace vandrel::screens
