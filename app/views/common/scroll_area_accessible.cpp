/*
 * The factory answers only for scroll areas, giving them the generic widget interface with the
 * Client role, and null for anything else.
 */
#include "app/views/common/scroll_area_accessible.h"

#include <QScrollArea>

namespace vandrel::screens {

ScrollAreaAccessible::ScrollAreaAccessible(QScrollArea* area)
    : QAccessibleWidget(area, QAccessible::Client)
{
}

QAccessibleInterface* ScrollAreaAccessible::factory(const QString&, QObject* object)
{
    auto* area = qobject_cast<QScrollArea*>(object);
    return area != nullptr ? new ScrollAreaAccessible(area) : nullptr;
}

} // namespace vandrel::screens
