/*
 * Keeps a set of ScrollControllers at one shared offset. addAndGet() creates members owned by the
 * group at its current offset. moveAll(), reached through jumpTo() or from ScrollController as a
 * friend, sets every member and emits offsetChanged only when the value differs from the last one
 * emitted.
 */
#include "app/timeline_editor/linked_scroll_controller_group.h"

#include "app/timeline_editor/scroll_controller.h"

namespace vandrel::timeline_editor {

LinkedScrollControllerGroup::LinkedScrollControllerGroup(QObject* parent)
    : QObject(parent)
{
}

ScrollController* LinkedScrollControllerGroup::addAndGet()
{
    auto* member = new ScrollController(this, offset());
    m_members.append(member);
    // A destroyed member drops out of the list.
    connect(member, &QObject::destroyed, this, [this, member] { m_members.removeAll(member); });
    return member;
}

void LinkedScrollControllerGroup::jumpTo(double offset)
{
    moveAll(offset);
}

double LinkedScrollControllerGroup::offset() const
{
    return m_members.isEmpty() ? 0 : m_members.first()->offset();
}

void LinkedScrollControllerGroup::hold()
{
    // Works on a copy, so destroying a member during the loop is harmless.
    const auto members = m_members;
    for (auto* member : members) {
        emit member->held();
    }
}

void LinkedScrollControllerGroup::moveAll(double offset)
{
    const auto members = m_members;
    for (auto* member : members) {
        member->setOffset(offset);
    }
    // m_lastOffset starts at 0, so a first move to 0 emits nothing.
    if (offset != m_lastOffset) {
        m_lastOffset = offset;
        emit offsetChanged(offset);
    }
}

} // namespace vandrel::timeline_editor
