#pragma once

#include <QString>

#include <optional>

namespace vandrel::screens {

// What an editor opened from the create page gave back: a file (the input itself when nothing
// changed), or the name of the step that failed after the editor showed its own error.
struct CreateEditResult {
    std::optional<QString> file;
    std::optional<QString> error;
};

} // namespace vandrel::screens
