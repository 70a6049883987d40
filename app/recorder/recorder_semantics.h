#pragma once

#include <QString>

class QWidget;

namespace vandrel::recorder {

// A control's key-like accessibility label, which is also its object name so that tests find it
// by the same name. Labels are never translated.
void setSemanticsLabel(QWidget* widget, const QString& label);

} // namespace vandrel::recorder
