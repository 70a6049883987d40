#pragma once

#include "app/trim_editor/editor_duration.h"

#include <QString>

namespace vandrel::trim_editor {

// Time texts of the play bar and of the trim command's cut points.
class DurationExtension {
public:
    // "MM:SS", or "HH:MM:SS" from one hour on. A positive length below one second shows as one
    // second, so a short range never reads as nothing (and a trim never starts at the very front
    // when the handle left it).
    static QString toTimeString(Duration duration);
    // The same without rounding up: what remains after an erase.
    static QString toEraseModeTimeString(Duration duration);
};

} // namespace vandrel::trim_editor
