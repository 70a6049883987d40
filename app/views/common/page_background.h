#pragma once

class QWidget;

namespace vandrel::screens {

// A full page paints its own white background with black text, whatever the desktop's palette:
// the pages are drawn for that pair, and a dark desktop theme would otherwise show through.
void paintPageBackground(QWidget* page);

} // namespace vandrel::screens
