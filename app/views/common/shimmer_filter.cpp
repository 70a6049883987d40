/*
 * setPercent and setGradient store a value and request a repaint only when it changes, and draw
 * recolours the widget's own pixmap with a linear gradient placed by shaderRect for the current
 * percent, keeping each pixel's alpha.
 */
#include "app/views/common/shimmer_filter.h"

#include <QLinearGradient>
#include <QPainter>

namespace vandrel::screens {

ShimmerFilter::ShimmerFilter(QGradientStops gradient, ShimmerDirection direction, QObject* parent)
    : QGraphicsEffect(parent)
    , m_gradient(std::move(gradient))
    , m_direction(direction)
{
}

void ShimmerFilter::setPercent(double percent)
{
    if (percent == m_percent) {
        return;
    }
    m_percent = percent;
    update();
}

void ShimmerFilter::setGradient(const QGradientStops& gradient)
{
    if (gradient == m_gradient) {
        return;
    }
    m_gradient = gradient;
    update();
}

QRectF ShimmerFilter::shaderRect(const QSizeF& size, double percent)
{
    const double w = size.width();
    // For w = 100: percent 0 gives a rectangle from -200 to 100, 0.5 from -100 to 200, and 1 from
    // 0 to 300.
    const double dx = -w + 2 * w * percent;
    return { dx - w, 0, 3 * w, size.height() };
}

void ShimmerFilter::draw(QPainter* painter)
{
    QPoint offset;
    QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    // With no source pixmap nothing is painted at all.
    if (pixmap.isNull()) {
        return;
    }
    // The pixmap is in device pixels; dividing by its ratio gives the logical size that the
    // painter below fills.
    const QSizeF size = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
    const QRectF shader = shaderRect(size, m_percent);
    // From the top-left corner to the middle of the right edge of the shader's rectangle.
    QLinearGradient gradient(shader.topLeft(), QPointF(shader.right(), shader.center().y()));
    gradient.setStops(m_gradient);
    {
        QPainter masked(&pixmap);
        // Source-in multiplies the gradient by the existing alpha, so transparent parts of the
        // widget stay transparent.
        masked.setCompositionMode(QPainter::CompositionMode_SourceIn);
        masked.fillRect(QRectF(QPointF(0, 0), size), gradient);
    }
    painter->drawPixmap(offset, pixmap);
}

} // namespace vandrel::screens
