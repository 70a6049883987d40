/*
 * Wraps a child widget and sweeps a gradient over it: an animation from 0 to 1 drives the percent
 * of a ShimmerFilter set as the child's graphics effect. Turning the shimmer off pauses the
 * animation and removes the effect. Turning it on attaches a fresh filter at the current percent
 * and resumes the animation, so the sweep continues where it stopped.
 */
#include "app/views/common/shimmer.h"

#include "app/views/common/shimmer_filter.h"

#include <QVBoxLayout>

namespace vandrel::screens {

Shimmer::Shimmer(QWidget* child, std::chrono::milliseconds period, ShimmerDirection direction, QGradientStops gradient,
    int loop, bool enabled, QWidget* parent)
    : QWidget(parent)
    , m_child(child)
    , m_period(period)
    , m_direction(direction)
    , m_gradient(std::move(gradient))
    , m_loop(loop)
{
    setObjectName(QStringLiteral("shimmer"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);

    m_controller.setStartValue(0.0);
    m_controller.setEndValue(1.0);
    m_controller.setDuration(int(period.count()));
    // A loop count of 0 means endless, which the animation spells as -1.
    m_controller.setLoopCount(loop == 0 ? -1 : loop);
    connect(&m_controller, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (m_filter != nullptr) {
            m_filter->setPercent(value.toDouble());
        }
    });
    setShimmerEnabled(enabled);
}

Shimmer* Shimmer::fromColors(const QColor& baseColor, QWidget* child, const QColor& highlightColor, bool enabled)
{
    return new Shimmer(child, std::chrono::milliseconds(1500), ShimmerDirection::ltr,
        gradientFromColors(baseColor, highlightColor), 0, enabled);
}

QGradientStops Shimmer::gradientFromColors(const QColor& baseColor, const QColor& highlightColor)
{
    // The highlight is a band from 35 to 65 percent of the gradient, peaking in its middle, with
    // the base colour on both sides.
    return { { 0.0, baseColor }, { 0.35, baseColor }, { 0.5, highlightColor }, { 0.65, baseColor },
        { 1.0, baseColor } };
}

double Shimmer::percent() const
{
    return m_controller.currentValue().isValid() ? m_controller.currentValue().toDouble() : 0.0;
}

void Shimmer::setShimmerEnabled(bool enabled)
{
    // Skipped only when the flag already matches and the filter's presence agrees with it, so a
    // repeated call does not replace the filter.
    if (enabled == m_enabled && (enabled ? m_filter != nullptr : m_filter == nullptr)) {
        return;
    }
    m_enabled = enabled;
    // Without a child the flag is stored, but neither the effect nor the animation changes.
    if (m_child == nullptr) {
        return;
    }
    if (enabled) {
        auto* filter = new ShimmerFilter(m_gradient, m_direction);
        filter->setPercent(percent());
        m_child->setGraphicsEffect(filter);
        m_filter = filter;
        if (m_controller.state() == QAbstractAnimation::Paused) {
            m_controller.resume();
        } else if (m_controller.state() == QAbstractAnimation::Stopped) {
            m_controller.start();
        }
    } else {
        if (m_controller.state() == QAbstractAnimation::Running) {
            m_controller.pause();
        }
        // The child is shown as it is, without any effect.
        m_child->setGraphicsEffect(nullptr);
        m_filter = nullptr;
    }
}

} // namespace vandrel::screens
