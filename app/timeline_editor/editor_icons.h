#pragma once

#include <QColor>
#include <QIcon>

namespace vandrel::timeline_editor::icons {

enum class Kind { play, pause, undo, redo, chevronLeft, split, trash, close };

// Line icons drawn in code, in the colour given and a dimmed one for the disabled state.
QIcon icon(Kind kind, const QColor& color, const QColor& disabledColor, int size = 24);

} // namespace vandrel::timeline_editor::icons
