#include "app/screens/view_common/semantics.h"

#include "app/screens/view_common/semantics_label_accessible.h"

#include <QLabel>

namespace vandrel::screens {

void setSemanticsLabel(QWidget* widget, const QString& label)
{
    if (qobject_cast<QLabel*>(widget) != nullptr
        && !widget->property(SemanticsLabelAccessible::kLabelledProperty).toBool()) {
        static const bool installed = [] {
            QAccessible::installFactory(&SemanticsLabelAccessible::factory);
            return true;
        }();
        Q_UNUSED(installed);
        widget->setProperty(SemanticsLabelAccessible::kLabelledProperty, true);
        // A label's constructor and setText already made and cached the toolkit's interface;
        // dropping it lets the next query build ours.
        if (auto* cached = QAccessible::queryAccessibleInterface(widget);
            cached != nullptr && dynamic_cast<SemanticsLabelAccessible*>(cached) == nullptr) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
        }
    }
    widget->setObjectName(label);
    widget->setAccessibleName(label);
}

} // namespace vandrel::screens
