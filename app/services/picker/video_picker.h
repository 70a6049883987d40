#pragma once

#include "app/services/video/video_entity.h"

#include <QCoroTask>
#include <QList>

#include <memory>
#include <optional>

namespace vandrel::services {

// Lets the user pick video files; each becomes an entity that does not own its file.
class VideoPicker {
public:
    static constexpr int kDefaultMaxVideos = 10;

    virtual ~VideoPicker() = default;

    // None when the dialog was cancelled. More than one file can be chosen only when maxVideos > 1.
    virtual QCoro::Task<std::optional<QList<std::shared_ptr<VideoEntity>>>> pickVideos(
        int maxVideos = kDefaultMaxVideos)
        = 0;
};

} // namespace vandrel::services
