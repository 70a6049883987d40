#pragma once

#include "app/services/video/video_thumbnail.h"
#include "platform/plugins/frame_extraction/frame_extractor.h"

#include <QCoroTask>

#include <chrono>
#include <memory>

namespace vandrel::services {

// Frames at i/count of the video's length, encoded as JPEG (quality 65) and named
// "<uuid>_<nn>.jpg", one UUID per run so concurrent runs never collide. A frame that fails is
// reported and the others still come; a file that cannot be read as a video ends the run at once
// with one error.
class VideoThumbnailDesktop : public VideoThumbnail {
public:
    static constexpr int kJpegQuality = 65;
    // What only a stuck extraction reaches, whole, however many frames: a loaded machine took
    // minutes for the frames of an 8192 x 8192 video, and it must still get them.
    static constexpr std::chrono::milliseconds kHangBound = std::chrono::minutes(15);

    explicit VideoThumbnailDesktop(
        std::shared_ptr<platform::FrameExtractor> extractor, std::chrono::milliseconds hangBound = kHangBound);

    Cancel createThumbnails(int count, QString videoPath, Handlers handlers) override;

private:
    struct Run;
    static QCoro::Task<void> extract(std::shared_ptr<platform::FrameExtractor> extractor, std::shared_ptr<Run> run);

    std::shared_ptr<platform::FrameExtractor> m_extractor;
    std::chrono::milliseconds m_hangBound;
};

} // namespace vandrel::services
