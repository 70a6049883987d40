/*
 * Turns mouse drags and wheel turns into scrolls of a shared controller, and reports each scroll's
 * start, updates and end to the optional sync. A press and release without a drag becomes onTap at
 * the timeline offset under the pointer. Subclasses give maxOffset and place their content with
 * xOf.
 */
#include "app/timeline_editor/scrolling_strip_view.h"

#include "app/timeline_editor/editor_player.h"
#include "app/timeline_editor/scroll_controller.h"
#include "app/timeline_editor/timeline_sync.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

namespace vandrel::timeline_editor {

namespace {

// A press that moves less than this is a tap.
constexpr double kDragSlop = 4;

} // namespace

ScrollingStripView::ScrollingStripView(ScrollController* controller, TimelineSync* sync, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_sync(sync)
{
    // Every offset change repaints, including changes made by other strips in the group.
    connect(controller, &ScrollController::offsetChanged, this, qOverload<>(&QWidget::update));
    // A hold cancels the press in progress, so the moves and the release that follow are ignored.
    connect(controller, &ScrollController::held, this, [this] {
        m_pressed = false;
        m_dragging = false;
    });
}

double ScrollingStripView::xOf(double timelineOffset) const
{
    // Example: with width 400 and offset 100, timeline offset 100 lands at x 200, the middle.
    return width() / 2.0 + timelineOffset - m_controller->offset();
}

void ScrollingStripView::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    m_dragging = false;
    m_pressX = event->position().x();
    m_pressOffset = m_controller->offset();
}

void ScrollingStripView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed) {
        return;
    }
    const double dx = event->position().x() - m_pressX;
    // Below the 4-pixel slop the press may still be a tap.
    if (!m_dragging && std::abs(dx) < kDragSlop) {
        return;
    }
    if (!m_dragging) {
        m_dragging = true;
        if (m_sync) {
            m_sync->onUserScrollStart(m_controller);
        }
    }
    // Dragging right (positive dx) lowers the offset, clamped to 0..maxOffset. A press at offset
    // 300 followed by dx 50 scrolls to 250.
    m_controller->scrollTo(std::clamp(m_pressOffset - dx, 0.0, maxOffset()));
    if (m_sync) {
        m_sync->onScrollUpdate(m_controller);
    }
}

void ScrollingStripView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed) {
        return;
    }
    m_pressed = false;
    if (m_dragging) {
        m_dragging = false;
        if (m_sync) {
            m_sync->onScrollEnd(m_controller);
        }
        return;
    }
    // The inverse of xOf: the middle of the view maps to the current offset.
    onTap(event->position().x() - width() / 2.0 + m_controller->offset(), event->position().y());
}

void ScrollingStripView::wheelEvent(QWheelEvent* event)
{
    if (m_sync == nullptr) {
        return;
    }
    const QPoint delta = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        m_sync->onScaleStart();
        // Each wheel event zooms by a fixed 1.25 in or 0.8 out, whatever the size of its delta.
        m_sync->onScaleUpdate(delta.y() > 0 ? 1.25 : 0.8);
        event->accept();
        return;
    }
    // A horizontal delta wins over a vertical one. A 120 delta moves the offset back by 60.
    const int step = delta.x() != 0 ? delta.x() : delta.y();
    // A wheel event reports a whole scroll at once: start, update and end.
    m_sync->onWheelScroll();
    m_controller->scrollTo(std::clamp(m_controller->offset() - step / 2.0, 0.0, maxOffset()));
    m_sync->onScrollUpdate(m_controller);
    m_sync->onScrollEnd(m_controller);
    event->accept();
}

} // namespace vandrel::timeline_editor
