#pragma once

#include <QString>

class QWidget;

namespace vandrel::screens {

// Gives a control its key-like accessibility label, which is also its object name so that tests
// and the screenshot tool find it by the same name. Labels are never translated.
void setSemanticsLabel(QWidget* widget, const QString& label);

} // namespace vandrel::screens
