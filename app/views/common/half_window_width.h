#pragma once

class QWidget;

namespace vandrel::screens {

// Keeps `widget` half as wide as `page` and follows the page as the window is resized: the
// proportion the home, settings and task-list pages give their centred columns.
void keepHalfWidthOf(QWidget* widget, QWidget* page);

} // namespace vandrel::screens
