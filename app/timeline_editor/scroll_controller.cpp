/*
 * Holds one strip's offset. User scrolls and holds go to the group, which may set members' offsets
 * through the private setOffset.
 */
#include "app/timeline_editor/scroll_controller.h"

#include "app/timeline_editor/linked_scroll_controller_group.h"

namespace vandrel::timeline_editor {

ScrollController::ScrollController(LinkedScrollControllerGroup* group, double offset)
    : QObject(group)
    , m_group(group)
    , m_offset(offset)
{
}

void ScrollController::scrollTo(double offset)
{
    m_group->moveAll(offset);
}

void ScrollController::hold()
{
    m_group->hold();
}

void ScrollController::setOffset(double offset)
{
    // Equal offsets emit nothing, so a group update does not repaint strips that are already in
    // place.
    if (offset != m_offset) {
        m_offset = offset;
        emit offsetChanged(offset);
    }
}

} // namespace vandrel::timeline_editor
