#include "app/views/common/semantics.h"

#include "app/views/common/long_press_button_accessible.h"
#include "app/views/common/scroll_area_accessible.h"
#include "app/views/common/semantics_label_accessible.h"

#include <QLabel>

namespace vandrel::screens {

namespace {

// The first labelled control comes with the splash page, before any list exists, so the
// program's own interfaces are in place before the toolkit's could be cached.
void installAccessibleFactories()
{
    static const bool installed = [] {
        QAccessible::installFactory(&SemanticsLabelAccessible::factory);
        QAccessible::installFactory(&ScrollAreaAccessible::factory);
        QAccessible::installFactory(&LongPressButtonAccessible::factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

void setSemanticsLabel(QWidget* widget, const QString& label)
{
    installAccessibleFactories();
    if (qobject_cast<QLabel*>(widget) != nullptr
        && !widget->property(SemanticsLabelAccessible::kLabelledProperty).toBool()) {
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
