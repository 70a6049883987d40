#pragma once

#include "app/timeline_editor/media_result.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace vandrel::timeline_editor {

// The timeline editor's own FFmpeg work: cutting a clip out of a video and making the strip's
// thumbnails. Every output is a new file in the application's temporary folder. One cancel stops
// every operation running at that moment, and only those.
class MediaProcessor {
public:
    // The number of the frame FFmpeg has processed so far.
    using Progress = std::function<void(int frame)>;

    virtual ~MediaProcessor() = default;

    // The process-wide processor, made on first use.
    static MediaProcessor& instance();
    // Replaces the process-wide processor (tests and the benchmark); null restores the default.
    static void setInstance(MediaProcessor* processor);

    // keepTail: keep from `seconds` to the end; otherwise keep from the start to `seconds`.
    virtual QCoro::Task<MediaResult> edgeCut(bool keepTail, Progress progress, QString input, double seconds) = 0;
    // Keeps everything but the span from `startSeconds` to `endSeconds`.
    virtual QCoro::Task<MediaResult> middleCut(Progress progress, QString input, double endSeconds, double startSeconds)
        = 0;
    // The frame at `seconds`, at most `maxWidth` pixels wide, as a JPEG.
    virtual QCoro::Task<MediaResult> extractThumbnail(int maxWidth, QString input, double seconds) = 0;
    virtual void cancel() = 0;
};

} // namespace vandrel::timeline_editor
