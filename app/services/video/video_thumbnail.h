#pragma once

#include "platform/core/cancel_token.h"

#include <QString>

#include <functional>

namespace vandrel::services {

// Still frames of a video as JPEG files in the application's temporary folder.
class VideoThumbnail {
public:
    struct Handlers {
        // Each written file, in frame order.
        std::function<void(const QString& path)> onThumbnail;
        // One frame failed and the others still come; or the whole run did (a file that is no
        // video, an extraction that hung), and the stream ends.
        std::function<void(const QString& error)> onError;
        // The stream ended (all frames tried, the video disappeared, or the run failed).
        std::function<void()> onDone;
    };
    using Cancel = platform::CancelAction;

    virtual ~VideoThumbnail() = default;

    // Starts the extraction and returns its cancel action at once. Handlers run from the event
    // loop, never inside this call, and none runs after the cancel action, which also stops the
    // frame being made.
    virtual Cancel createThumbnails(int count, QString videoPath, Handlers handlers) = 0;
};

} // namespace vandrel::services
