#pragma once

#include "platform/core/cancel_token.h"

#include <QString>

#include <functional>
#include <optional>

namespace vandrel::services {

// Puts one transcoded video into the region's object storage.
class CloudFilestore {
public:
    // (address, storage URI or null)
    using Success = std::function<void(QString address, std::optional<QString> storageUri)>;
    using Failure = std::function<void(QString message)>;
    // Fraction of the bytes sent, 0 to 1.
    using Progress = std::function<void(double fraction)>;
    using Cancel = platform::CancelAction;

    virtual ~CloudFilestore() = default;

    // Returns at once; the upload goes on in the background and its callbacks come from the event
    // loop: progress any number of times, then at most one of success or failure. After the cancel
    // action none is called.
    virtual Cancel uploadVideo(
        QString organizationId, QString filePath, Success onSuccess, Failure onFailure, Progress onProgress)
        = 0;
};

} // namespace vandrel::services
