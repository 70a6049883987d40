#pragma once

#include "platform/core/cancel_token.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace vandrel::trim_editor {

// Still frames of the video on screen for the thumbnail slider, as JPEG bytes held in memory.
class VideoThumbnail {
public:
    virtual ~VideoThumbnail() = default;

    // The frame at `position` (a fraction of the video's length); none when the file is gone, no
    // frame could be had or `cancel` was cancelled. A cancel stops what runs for the frame before
    // it returns.
    virtual QCoro::Task<std::optional<QByteArray>> thumbnailData(
        QString path, double position, platform::CancelTokenPtr cancel)
        = 0;

    // Created at first use.
    static VideoThumbnail& instance();
    static void setInstance(std::shared_ptr<VideoThumbnail> thumbnail);
};

} // namespace vandrel::trim_editor
