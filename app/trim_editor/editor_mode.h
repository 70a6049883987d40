#pragma once

namespace vandrel::trim_editor {

// What the confirmed operation does with the selected range.
enum class EditorMode {
    // Keep the range, drop the rest.
    trim,
    // Cut the range out, keep the rest.
    erase,
};

} // namespace vandrel::trim_editor
