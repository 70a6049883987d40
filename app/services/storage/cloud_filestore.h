#pragma once

#include "app/services/media/media_processor.h"

#include <QString>

#include <functional>
#include <optional>

namespace vandrel::services {

// Puts one transcoded video into the region's object storage under
// "<organisation>/videos/<uuid>.mp4". Returns its cancel action at once; callbacks come from the
// event loop, at most one of success or failure, and none after the cancel action.
class CloudFilestore {
public:
    // The object's address, and its storage URI where the region has one ("gs://...").
    using SuccessCallback = std::function<void(QString address, std::optional<QString> storageUri)>;
    using FailureCallback = std::function<void(QString message)>;
    using ProgressCallback = std::function<void(double fraction)>;

    virtual ~CloudFilestore() = default;

    virtual CancelAction uploadVideo(QString organizationId, QString filePath, SuccessCallback onSuccess,
                                     FailureCallback onFailure, ProgressCallback onProgress) = 0;
};

} // namespace vandrel::services
