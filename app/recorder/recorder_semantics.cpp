/*
 * Sets the label as both the widget's object name and its accessible name, so a lookup by either
 * one finds it.
 */
#include "app/recorder/recorder_semantics.h"

#include <QWidget>

namespace vandrel::recorder {

void setSemanticsLabel(QWidget* widget, const QString& label)
{
    widget->setObjectName(label);
    widget->setAccessibleName(label);
}

} // namespace vandrel::recorder
