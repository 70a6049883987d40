#pragma once

namespace vandrel::trim_editor {

// What a drag on the slider moves, decided where it starts.
enum class ThumbnailSliderDragType { leftBar, rightBar, indicator, outside };

} // namespace vandrel::trim_editor
