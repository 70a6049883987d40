/*
 * Unpacks FFmpeg under the root, installs FFmpeg-backed media processing and thumbnails as the
 * trim editor's process-wide instances, and makes the fake storage the storage query; the
 * destructor clears the processor and thumbnail instances.
 */
#include "tests/app/trim_editor/trim_editor_env.h"

#include "app/services/media/ffmpeg_setup.h"
#include "app/trim_editor/ffmpeg_media_processor_windows.h"
#include "app/trim_editor/video_thumbnail_desktop.h"
#include "platform/plugins/frame_extraction/ffmpeg_frame_extractor.h"
#include "tests/support/media_fixtures.h"

#include <stdexcept>

namespace vandrel::test_support {

TrimEditorEnvironment::TrimEditorEnvironment(const QString& root)
{
    const auto location = locationUnder(root);
    // Throws before any instance is set, so a failed unpack leaves the globals as they were.
    if (!services::FFmpegSetup::installFromArchive(location, nullptr)) {
        throw std::runtime_error("cannot unpack the FFmpeg archive");
    }
    trim_editor::MediaProcessor::setInstance(std::make_shared<trim_editor::FFmpegMediaProcessorWindows>(location));
    // Kept in a member so useRealThumbnails can reinstall it after a test swaps in its own
    // thumbnails.
    m_thumbnails = std::make_shared<trim_editor::VideoThumbnailDesktop>(
        std::make_shared<platform::FFmpegFrameExtractor>(location.ffmpegPath(), location.ffprobePath()));
    useRealThumbnails();
    app_plugins::StorageUtilityPlatform::setInstance(storage);
}

void TrimEditorEnvironment::useRealThumbnails()
{
    trim_editor::VideoThumbnail::setInstance(m_thumbnails);
}

TrimEditorEnvironment::~TrimEditorEnvironment()
{
    trim_editor::MediaProcessor::setInstance(nullptr);
    trim_editor::VideoThumbnail::setInstance(nullptr);
}

} // namespace vandrel::test_support
