#pragma once

#include "app/services/media/ffmpeg_location.h"
#include "app/services/media/media_processor.h"

#include <QPointer>

#include <memory>

namespace vandrel::services {

class FFmpegSetup;

// The upload pipeline's media processor: probes with ffprobe and transcodes to H.264/AAC with
// ffmpeg ("ultrafast", CRF 23, every frame kept at its own time) into the application's temporary
// folder. Its FFmpeg set-up starts when it is made; operations issued meanwhile wait for it, and
// without FFmpeg they fail with "Missing FFmpeg component".
class FFmpegMediaProcessorWindows : public MediaProcessor {
public:
    static constexpr auto kMissingFFmpeg = "Missing FFmpeg component";

    explicit FFmpegMediaProcessorWindows(FFmpegLocation location = FFmpegLocation::standard());
    ~FFmpegMediaProcessorWindows() override;

    CancelAction probeDuration(
        QString videoPath, std::function<void(double seconds)> onSuccess, FailureCallback onFailure) override;
    // Cancelling kills a running ffmpeg; the output of a cancelled or failed transcode is removed.
    CancelAction transcodeVideo(QString videoPath, double durationSeconds,
        std::function<void(double fraction)> onProgress, std::function<void(QString outputPath)> onSuccess,
        FailureCallback onFailure) override;

    FFmpegSetup& setup() const { return *m_setup; }

private:
    std::unique_ptr<FFmpegSetup> m_setup;
};

} // namespace vandrel::services
