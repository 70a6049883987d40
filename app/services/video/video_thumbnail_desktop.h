#pragma once

#include "app/services/video/video_thumbnail.h"
#include "platform/plugins/frame_extraction/frame_extractor.h"

#include <QCoroTask>

#include <memory>

namespace vandrel::services {

// Frames at i/count of the video's length, encoded as JPEG (quality 65) and named
// "<uuid>_<nn>.jpg", one UUID per run so concurrent runs never collide.
class VideoThumbnailDesktop : public VideoThumbnail {
public:
    static constexpr int kJpegQuality = 65;

    explicit VideoThumbnailDesktop(std::shared_ptr<platform::FrameExtractor> extractor);

    Cancel createThumbnails(int count, QString videoPath, Handlers handlers) override;

private:
    struct Run;
    static QCoro::Task<void> extract(std::shared_ptr<platform::FrameExtractor> extractor, std::shared_ptr<Run> run);

    std::shared_ptr<platform::FrameExtractor> m_extractor;
};

} // namespace vandrel::services
