#pragma once

#include "app/views/common/shimmer_direction.h"
#include "app/views/common/shimmer_filter.h"

#include <QColor>
#include <QGradientStops>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <chrono>

namespace vandrel::screens {

// A loading effect that sweeps a light band across its child, over and over. Disabled, the child
// is shown unchanged and the sweep stops where it is; enabled again, it goes on from there.
class Shimmer : public QWidget {
    Q_OBJECT
public:
    Shimmer(QWidget* child, std::chrono::milliseconds period, ShimmerDirection direction, QGradientStops gradient,
        int loop, bool enabled, QWidget* parent = nullptr);

    // Base, base, highlight, base, base at 0, 0.35, 0.5, 0.65 and 1; 1500 ms a sweep, endless.
    static Shimmer* fromColors(
        const QColor& baseColor, QWidget* child, const QColor& highlightColor, bool enabled = true);
    static QGradientStops gradientFromColors(const QColor& baseColor, const QColor& highlightColor);

    bool isShimmerEnabled() const { return m_enabled; }
    void setShimmerEnabled(bool enabled);

    QWidget* child() const { return m_child; }
    std::chrono::milliseconds period() const { return m_period; }
    ShimmerDirection direction() const { return m_direction; }
    const QGradientStops& gradient() const { return m_gradient; }
    int loop() const { return m_loop; }
    // The position of the sweep, 0 to 1.
    double percent() const;
    // The filter while enabled, else none.
    ShimmerFilter* filter() const { return m_filter; }

private:
    QPointer<QWidget> m_child;
    std::chrono::milliseconds m_period;
    ShimmerDirection m_direction;
    QGradientStops m_gradient;
    int m_loop;
    bool m_enabled = false;
    QVariantAnimation m_controller;
    QPointer<ShimmerFilter> m_filter;
};

} // namespace vandrel::screens
