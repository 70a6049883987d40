/*
 * Produces JPEG thumbnails on the desktop by extracting one frame with a FrameExtractor and
 * encoding it at quality 64. The process-wide VideoThumbnail instance lives in a function-local
 * shared pointer. It is created on first use as a desktop thumbnailer and can be replaced through
 * setInstance. Without an explicit extractor, the default one waits for the FFmpeg set-up before
 * handing over the ffmpeg and ffprobe paths. Each failure, whether a missing file, no frame,
 * failed encoding or an exception, is logged at debug level and returned as an empty optional.
 */
#include "app/trim_editor/video_thumbnail_desktop.h"

#include "app/services/media/ffmpeg_setup.h"
#include "platform/plugins/frame_extraction/ffmpeg_frame_extractor.h"

#include <QFileInfo>
#include <QLoggingCategory>

namespace vandrel::trim_editor {

namespace {

Q_LOGGING_CATEGORY(lcTrimThumbnail, "vandrel.trim_editor.thumbnail")

std::shared_ptr<VideoThumbnail>& sharedInstance()
{
    // Function-local static: it starts empty and is shared by instance and setInstance.
    static std::shared_ptr<VideoThumbnail> thumbnail;
    return thumbnail;
}

std::shared_ptr<platform::FrameExtractor> installedExtractor()
{
    // The lambda captures the set-up's shared pointer, so the set-up lives as long as the
    // extractor. A failed wait yields no programs.
    auto setup = std::make_shared<services::FFmpegSetup>();
    return std::make_shared<platform::FFmpegFrameExtractor>(
        [setup]() -> QCoro::Task<std::optional<platform::FFmpegFrameExtractor::Programs>> {
            if (!co_await setup->wait()) {
                co_return std::nullopt;
            }
            co_return platform::FFmpegFrameExtractor::Programs { setup->location().ffmpegPath(),
                setup->location().ffprobePath() };
        });
}

} // namespace

VideoThumbnail& VideoThumbnail::instance()
{
    auto& thumbnail = sharedInstance();
    // Also covers a null passed to setInstance: the next instance call builds a fresh desktop
    // thumbnailer.
    if (!thumbnail) {
        thumbnail = std::make_shared<VideoThumbnailDesktop>();
    }
    return *thumbnail;
}

void VideoThumbnail::setInstance(std::shared_ptr<VideoThumbnail> thumbnail)
{
    sharedInstance() = std::move(thumbnail);
}

VideoThumbnailDesktop::VideoThumbnailDesktop(std::shared_ptr<platform::FrameExtractor> extractor)
    : m_extractor(extractor ? std::move(extractor) : installedExtractor())
{
}

QCoro::Task<std::optional<QByteArray>> VideoThumbnailDesktop::thumbnailData(
    QString path, double position, platform::CancelTokenPtr cancel)
{
    // A missing file returns at once, without reaching the extractor.
    if (!QFileInfo::exists(path)) {
        co_return std::nullopt;
    }
    // Held for the whole call: the process-wide instance may be replaced meanwhile.
    auto extractor = m_extractor;
    try {
        const auto extracted = co_await extractor->frameAtFraction(path, position, cancel);
        const auto& frame = extracted.frame;
        // Both a missing frame and an invalid one count as no thumbnail, and the extractor's
        // failure text is logged.
        if (!frame || !frame->isValid()) {
            qCDebug(lcTrimThumbnail) << "Failed to generate thumbnail:"
                                     << "no frame at" << position << "of" << path << extracted.failure;
            co_return std::nullopt;
        }
        const QByteArray jpeg = extractor->encodeJpeg(*frame, kJpegQuality);
        // An empty byte array from encodeJpeg means encoding failed.
        if (jpeg.isEmpty()) {
            qCDebug(lcTrimThumbnail) << "Failed to generate thumbnail:"
                                     << "cannot encode a frame of" << path;
            co_return std::nullopt;
        }
        co_return jpeg;
    } catch (const std::exception& error) {
        qCDebug(lcTrimThumbnail) << "Failed to generate thumbnail:" << error.what();
        co_return std::nullopt;
    }
}

} // namespace vandrel::trim_editor
