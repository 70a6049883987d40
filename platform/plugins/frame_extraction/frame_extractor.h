#pragma once

#include "platform/core/cancel_token.h"
#include "platform/plugins/frame_extraction/raw_frame.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace vandrel::platform {

// A decoded frame, or why there is none.
struct ExtractedFrame {
    std::optional<RawFrame> frame;
    // What went wrong, in FFmpeg's own words where it gave any; empty when there is a frame or the
    // extraction was cancelled.
    QString failure;
};

// Still frames out of video files, and their JPEG encoding.
class FrameExtractor {
public:
    virtual ~FrameExtractor() = default;

    // None when frames can be had from the file; otherwise why not (not a video, no picture in it,
    // no FFmpeg). A caller that wants several frames of one video asks once first, so that a file
    // that is no video fails once rather than once per frame.
    virtual QCoro::Task<std::optional<QString>> unreadable(QString videoPath, CancelTokenPtr cancel) = 0;
    // The frame at `fraction` (0 to 1) of the video's length; none, and why, when no frame could
    // be decoded or `cancel` was cancelled. A cancel stops what runs for the frame before it returns.
    virtual QCoro::Task<ExtractedFrame> frameAtFraction(QString videoPath, double fraction, CancelTokenPtr cancel) = 0;
    // JPEG bytes of the frame at the quality (0 to 100); empty when it cannot be encoded.
    virtual QByteArray encodeJpeg(const RawFrame& frame, int quality) = 0;
};

} // namespace vandrel::platform
