#pragma once

#include "app/services/model/json_fields.h"

#include <QString>

#include <optional>

namespace vandrel::services {

// One video waiting to become a workflow. The create page fills the first ten fields; the queue
// records each step's result in place and then saves. Build it with designated initialisers.
struct UploadTask {
    QString id {};
    QString name {};
    QString languageId {};
    QString workspaceId {};
    bool workspaceIsPrivate = false;
    QString video {};
    QString image {};
    bool isCamera = false;
    bool deleteVideo = false;
    bool enableAIToolkit = false;
    std::optional<double> videoDuration {};
    std::optional<QString> videoTranscoded {};
    std::optional<QString> videoUpload {};
    std::optional<QString> videoUploadGs {};
    bool succeed = false;
    std::optional<QString> workflowId {};
    bool failed = false;
    std::optional<int> errorCode {};
    std::optional<QString> errorMessage {};

    bool isFinish() const { return succeed || failed; }
    bool operator==(const UploadTask& other) const = default;

    // Every field in declared order, without the null ones.
    Json toJson() const;
    // Throws DecodeError when a required field is missing or of another kind. A missing
    // deleteVideo follows isCamera; a missing enableAIToolkit is false.
    static UploadTask fromJson(const Json& json);
};

} // namespace vandrel::services
