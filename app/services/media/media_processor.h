#pragma once

#include "platform/core/cancel_token.h"

#include <QString>

#include <functional>
#include <optional>

namespace vandrel::services {

// Called to stop an operation; afterwards none of its callbacks is called. Calling it again, or
// after the operation ended, does nothing.
using platform::CancelAction;

// Measures and transcodes videos with FFmpeg for the upload pipeline. Both operations return at
// once and report from the event loop, never from inside the call: any number of progress
// reports, then exactly one of success or failure.
class MediaProcessor {
public:
    // A message, or none when FFmpeg simply gave no usable result.
    using FailureCallback = std::function<void(std::optional<QString> message)>;

    virtual ~MediaProcessor() = default;

    // The container's duration in seconds.
    virtual CancelAction probeDuration(
        QString videoPath, std::function<void(double seconds)> onSuccess, FailureCallback onFailure)
        = 0;
    // An H.264/AAC copy in the application's temporary folder; progress is a fraction from 0 to 1.
    virtual CancelAction transcodeVideo(QString videoPath, double durationSeconds,
        std::function<void(double fraction)> onProgress, std::function<void(QString outputPath)> onSuccess,
        FailureCallback onFailure)
        = 0;
};

} // namespace vandrel::services
