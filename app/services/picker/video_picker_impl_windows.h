#pragma once

#include "app/services/picker/progress_overlay.h"
#include "app/services/picker/video_picker.h"
#include "app/services/video/video_entity_factory.h"
#include "platform/plugins/file_dialog/file_open_dialog.h"

namespace vandrel::services {

// The native file-open dialog for videos, under the busy overlay.
class VideoPickerImplWindows : public VideoPicker {
public:
    static const QString kOverlayMessageKey;
    // The video types the dialog offers.
    static const QStringList kVideoExtensions;

    VideoPickerImplWindows(std::shared_ptr<platform::FileOpenDialog> dialog, std::shared_ptr<ProgressOverlay> overlay,
        std::shared_ptr<VideoEntityFactory> entities);

    QCoro::Task<std::optional<QList<std::shared_ptr<VideoEntity>>>> pickVideos(int maxVideos) override;

private:
    std::shared_ptr<platform::FileOpenDialog> m_dialog;
    std::shared_ptr<ProgressOverlay> m_overlay;
    std::shared_ptr<VideoEntityFactory> m_entities;
};

} // namespace vandrel::services
