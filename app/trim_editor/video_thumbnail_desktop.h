#pragma once

#include "app/trim_editor/video_thumbnail.h"
#include "platform/plugins/frame_extraction/frame_extractor.h"

#include <memory>

namespace vandrel::trim_editor {

// Frames from the platform's frame extractor, encoded as JPEG of quality 64.
class VideoThumbnailDesktop : public VideoThumbnail {
public:
    static constexpr int kJpegQuality = 64;

    // Without an extractor, one over the FFmpeg that the editor's own set-up puts in place.
    explicit VideoThumbnailDesktop(std::shared_ptr<platform::FrameExtractor> extractor = {});

    QCoro::Task<std::optional<QByteArray>> thumbnailData(
        QString path, double position, platform::CancelTokenPtr cancel) override;

private:
    std::shared_ptr<platform::FrameExtractor> m_extractor;
};

} // namespace vandrel::trim_editor
