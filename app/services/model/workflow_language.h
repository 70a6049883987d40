#pragma once

#include "app/services/model/json_fields.h"

#include <optional>

namespace vandrel::services {

// A workflow input language: the service's code (such as en-us) and its name in the current UI
// language, when the dictionary has one.
struct WorkflowLanguage {
    QString id;
    std::optional<QString> name;

    Json toJson(bool removeNull = true) const;

    friend bool operator==(const WorkflowLanguage& a, const WorkflowLanguage& b) { return a.id == b.id; }
};

} // namespace vandrel::services
