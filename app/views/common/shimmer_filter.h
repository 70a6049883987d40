#pragma once

#include "app/views/common/shimmer_direction.h"

#include <QGradientStops>
#include <QGraphicsEffect>
#include <QRectF>

namespace vandrel::screens {

// Paints its widget through a sweeping gradient: the widget's pixels keep their coverage and take
// the gradient's colours (source-in). Only the widget itself is repainted on each step.
class ShimmerFilter : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit ShimmerFilter(
        QGradientStops gradient, ShimmerDirection direction = ShimmerDirection::ltr, QObject* parent = nullptr);

    double percent() const { return m_percent; }
    // A different value repaints; an equal one does nothing.
    void setPercent(double percent);
    const QGradientStops& gradient() const { return m_gradient; }
    void setGradient(const QGradientStops& gradient);
    ShimmerDirection direction() const { return m_direction; }

    // Where the gradient lies over a child of the given size: the band moves from -w to +w as
    // percent goes from 0 to 1, over a rectangle three widths wide.
    static QRectF shaderRect(const QSizeF& size, double percent);

protected:
    void draw(QPainter* painter) override;

private:
    QGradientStops m_gradient;
    ShimmerDirection m_direction;
    double m_percent = 0;
};

} // namespace vandrel::screens
