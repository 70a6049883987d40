#pragma once

#include "app/services/model/json_fields.h"

#include <optional>

namespace vandrel::services {

// Feature switches of the organisation; decoded and kept, read by nothing in this program.
struct VandrelOrganizationCustomizedFeatures {
    std::optional<bool> enableSCORM;
    std::optional<bool> maven;
    std::optional<bool> publicSharing;
    std::optional<bool> enableText2Speech;
    std::optional<bool> enableRestrictedIP;
    std::optional<bool> enableQuiz;
    std::optional<bool> enableAIQA;
    std::optional<bool> enableMultiModalSOP;
    std::optional<bool> enableAISummary;

    static VandrelOrganizationCustomizedFeatures fromJson(const Json& json);
    Json toJson(bool removeNull = true) const;
};

} // namespace vandrel::services
