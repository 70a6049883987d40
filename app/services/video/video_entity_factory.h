#pragma once

#include "app/services/video/video_entity.h"

#include <memory>

namespace vandrel::services {

// Makes entities with the services they work with, for code that turns files into entities
// (the picker, home's recorder result, the editors' results).
class VideoEntityFactory {
public:
    explicit VideoEntityFactory(VideoEntity::Services services);

    std::shared_ptr<VideoEntity> create(bool deleteVideo, QString file) const;

private:
    VideoEntity::Services m_services;
};

} // namespace vandrel::services
