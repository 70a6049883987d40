#pragma once

#include "app/timeline_editor/media_result.h"
#include "platform/core/cancel_token.h"

#include <QCoroTask>
#include <QFile>
#include <QString>

#include <functional>
#include <memory>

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
    // The frames at 0, interval, 2 x interval, ... (count of them), at most `maxWidth` pixels wide, as
    // JPEGs, each handed to `onThumbnail` with its index as soon as it exists, in index order; an
    // index may be skipped when there is no frame for it. Nothing is handed over once the token is
    // cancelled. By default one extractThumbnail after another.
    virtual QCoro::Task<void> extractThumbnails(int maxWidth, QString input, double intervalSeconds, int count,
        std::function<void(int index, MediaResult result)> onThumbnail, std::shared_ptr<platform::CancelToken> token)
    {
        for (int i = 0; i < count && !token->isCancelled(); ++i) {
            auto result = co_await extractThumbnail(maxWidth, input, i * intervalSeconds);
            if (token->isCancelled()) {
                if (result.succeeded()) {
                    QFile::remove(result.path);
                }
                co_return;
            }
            onThumbnail(i, std::move(result));
        }
    }
    virtual void cancel() = 0;
};

} // namespace vandrel::timeline_editor
