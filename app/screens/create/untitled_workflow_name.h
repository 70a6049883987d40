#pragma once

#include <QString>

#include <optional>

namespace vandrel::screens {

// "Untitled Workflow", or with a position "Untitled Workflow 01" for the first entry, "... 10" for
// the tenth: the name a workflow gets when the user left its field empty.
QString getUntitledWorkflowName(std::optional<int> index = std::nullopt);

} // namespace vandrel::screens
