#include "app/screens/view_common/semantics.h"

#include <QWidget>

namespace vandrel::screens {

void setSemanticsLabel(QWidget* widget, const QString& label)
{
    widget->setObjectName(label);
    widget->setAccessibleName(label);
}

} // namespace vandrel::screens
