#pragma once

#include "app/recorder/media_processor.h"
#include "app/services/media/ffmpeg_location.h"

#include <chrono>
#include <memory>

namespace vandrel::services {
class FFmpegSetup;
}

namespace vandrel::recorder {

// The recorder's media processor on the application's FFmpeg set-up, which it starts for itself
// when it is made; runs issued meanwhile wait for it.
class FFmpegMediaProcessorWindows : public MediaProcessor {
public:
    static constexpr auto kMissingFFmpeg = "Missing FFmpeg component";

    explicit FFmpegMediaProcessorWindows(services::FFmpegLocation location = services::FFmpegLocation::standard(),
        std::chrono::milliseconds runLimit = std::chrono::minutes(30));
    ~FFmpegMediaProcessorWindows() override;

    // Without FFmpeg: return code 1 and "Missing FFmpeg component", nothing started. A run that
    // outlasts the limit is killed and reported as cancelled.
    QCoro::Task<MediaSession> executeArguments(QStringList arguments) override;

private:
    std::unique_ptr<services::FFmpegSetup> m_setup;
    std::chrono::milliseconds m_runLimit;
};

} // namespace vandrel::recorder
