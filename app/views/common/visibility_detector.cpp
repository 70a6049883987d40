/*
 * Reports the fraction of a target widget that lies inside its ancestors and window, emitting
 * visibilityChanged only when that fraction changes. It filters move, resize, show, hide and
 * parent-change events on the target and each ancestor up to its window, reinstalls those filters
 * when the parent chain changes, and folds bursts of events into one check on a later event-loop
 * pass.
 */
#include "app/views/common/visibility_detector.h"

#include <QEvent>
#include <QTimer>

namespace vandrel::screens {

VisibilityDetector::VisibilityDetector(QWidget* target)
    : QObject(target)
    , m_target(target)
{
    watchAncestors();
    scheduleCheck();
}

double VisibilityDetector::computeVisibleFraction(const QWidget* widget)
{
    // A hidden or zero-sized widget counts as fully invisible.
    if (widget == nullptr || !widget->isVisible() || widget->width() <= 0 || widget->height() <= 0) {
        return 0;
    }
    // The widget's rectangle in window coordinates, cut by each ancestor in turn.
    const QWidget* window = widget->window();
    QRect visible(widget->mapTo(window, QPoint(0, 0)), widget->size());
    // The loop stops at the window, whose own rectangle is used because it is the origin of the
    // coordinates.
    for (const QWidget* ancestor = widget->parentWidget(); ancestor != nullptr; ancestor = ancestor->parentWidget()) {
        const QRect area
            = ancestor == window ? ancestor->rect() : QRect(ancestor->mapTo(window, QPoint(0, 0)), ancestor->size());
        visible &= area;
        if (ancestor == window) {
            break;
        }
    }
    if (visible.isEmpty()) {
        return 0;
    }
    // A 200x100 widget with a 50x100 part inside every ancestor gives 0.25.
    return double(visible.width()) * visible.height() / (double(widget->width()) * widget->height());
}

void VisibilityDetector::watchAncestors()
{
    // Old filters come off first, so widgets that are no longer ancestors stop triggering checks.
    for (const auto& watched : std::as_const(m_watched)) {
        if (watched != nullptr) {
            watched->removeEventFilter(this);
        }
    }
    m_watched.clear();
    for (QWidget* widget = m_target; widget != nullptr; widget = widget->parentWidget()) {
        widget->installEventFilter(this);
        m_watched.append(widget);
        if (widget->isWindow()) {
            break;
        }
    }
}

bool VisibilityDetector::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        watchAncestors();
        scheduleCheck();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        scheduleCheck();
        break;
    default:
        break;
    }
    // Returning false leaves every event to its receiver; the filter only observes.
    return false;
}

void VisibilityDetector::scheduleCheck()
{
    if (m_scheduled) {
        return;
    }
    m_scheduled = true;
    // A zero timer runs once control returns to the event loop, so several moves and resizes in a
    // row give a single check.
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        check();
    });
}

void VisibilityDetector::check()
{
    const double fraction = computeVisibleFraction(m_target);
    if (fraction == m_fraction) {
        return;
    }
    m_fraction = fraction;
    emit visibilityChanged(fraction);
}

} // namespace vandrel::screens
