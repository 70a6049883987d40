/*
 * Creates each VideoEntity with the one set of media, logging and thumbnail services the factory
 * was built with, shared by all of them.
 */
#include "app/services/video/video_entity_factory.h"

namespace vandrel::services {

VideoEntityFactory::VideoEntityFactory(VideoEntity::Services services)
    : m_services(std::move(services))
{
}

std::shared_ptr<VideoEntity> VideoEntityFactory::create(bool deleteVideo, QString file) const
{
    return std::make_shared<VideoEntity>(deleteVideo, std::move(file), m_services);
}

} // namespace vandrel::services
