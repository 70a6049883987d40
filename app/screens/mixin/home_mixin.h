#pragma once

#include "app/views/common/lazy_service.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace vandrel::services {
class CloudLogger;
class ProfileRepository;
class VideoEntity;
class VideoPicker;
class VideoEntityFactory;
} // namespace vandrel::services

namespace vandrel::screens {

class HighLoadMixin;

// The two ways home begins a workflow, recording and importing, each inside high-load mode and
// each ending on the create page with the new videos.
class HomeMixin {
public:
    using PushToNextPage = std::function<void(bool isCamera, QList<std::shared_ptr<services::VideoEntity>> videos)>;

    // `context` is the page the recorder opens over; once it has gone away the mode is still left,
    // and nothing else follows.
    HomeMixin(std::shared_ptr<HighLoadMixin> highLoad, QWidget* context, PushToNextPage pushToNextPage);

    QCoro::Task<void> goCamera();
    QCoro::Task<void> goGallery();

private:
    std::shared_ptr<HighLoadMixin> m_highLoad;
    QPointer<QWidget> m_context;
    PushToNextPage m_pushToNextPage;
    LazyService<services::CloudLogger> m_cloudLogger;
    LazyService<services::ProfileRepository> m_profileRepository;
    LazyService<services::VideoPicker> m_videoPicker;
    LazyService<services::VideoEntityFactory> m_videoEntities;
};

} // namespace vandrel::screens
