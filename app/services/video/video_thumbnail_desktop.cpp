/*
 * Runs one extraction per createThumbnails call, with its state in a Run shared by the cancel
 * action, the extract coroutine and, weakly, the hang timer. The coroutine yields to the event
 * loop and checks once that the file reads as video. It then extracts, encodes and writes each
 * frame, calling onThumbnail per file. The ended flag is the single gate: once cancellation, the
 * timer or the loop's end sets it, no further handler runs.
 */
#include "app/services/video/video_thumbnail_desktop.h"

#include "app/services/utility/path_utils.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>
#include <QUuid>

namespace vandrel::services {

struct VideoThumbnailDesktop::Run {
    int count = 0;
    QString videoPath;
    Handlers handlers;
    // Stops what the extractor runs for the frame in hand.
    platform::CancelTokenPtr token = std::make_shared<platform::CancelToken>();
    QTimer hangBound;
    int made = 0;
    // Nothing more is delivered: the stream ended, or the listener cancelled.
    bool ended = false;

    void report(const QString& error)
    {
        if (!ended && handlers.onError) {
            handlers.onError(error);
        }
    }
    // onDone is not called here, so after cancel no handler runs at all.
    void stop()
    {
        ended = true;
        hangBound.stop();
        token->cancel();
    }
    void finish()
    {
        // Prevents a second onDone, for example when the hang timer finished the run and the
        // coroutine reaches its end later.
        if (ended) {
            return;
        }
        ended = true;
        hangBound.stop();
        if (handlers.onDone) {
            handlers.onDone();
        }
    }
};

VideoThumbnailDesktop::VideoThumbnailDesktop(
    std::shared_ptr<platform::FrameExtractor> extractor, std::chrono::milliseconds hangBound)
    : m_extractor(std::move(extractor))
    , m_hangBound(hangBound)
{
}

VideoThumbnail::Cancel VideoThumbnailDesktop::createThumbnails(int count, QString videoPath, Handlers handlers)
{
    auto run = std::make_shared<Run>();
    run->count = count;
    run->videoPath = std::move(videoPath);
    run->handlers = std::move(handlers);
    run->hangBound.setSingleShot(true);
    const auto bound = std::chrono::duration_cast<std::chrono::seconds>(m_hangBound).count();
    QObject::connect(&run->hangBound, &QTimer::timeout, [weak = std::weak_ptr<Run>(run), bound] {
        const auto run = weak.lock();
        if (!run || run->ended) {
            return;
        }
        // The frame in hand is given up on (its FFmpeg killed), and the ones after it with it.
        run->token->cancel();
        // Reported before finish(), because finish sets ended and report() would then stay silent.
        run->report(QStringLiteral("Thumbnails of %1 given up after %2 s: %3 of %4 not made")
                        .arg(run->videoPath)
                        .arg(bound)
                        .arg(run->count - run->made)
                        .arg(run->count));
        run->finish();
    });
    run->hangBound.start(m_hangBound);
    extract(m_extractor, run);
    // Keeps the Run alive as long as the caller holds this action, even after the coroutine
    // returns.
    return [run] { run->stop(); };
}

QCoro::Task<void> VideoThumbnailDesktop::extract(
    std::shared_ptr<platform::FrameExtractor> extractor, std::shared_ptr<Run> run)
{
    // Nothing is delivered inside createThumbnails itself.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (run->ended) {
        co_return;
    }
    if (!QFileInfo::exists(run->videoPath)) {
        run->finish();
        co_return;
    }
    // Each frame would fail the same way, each after a probe of its own.
    std::optional<QString> unreadable;
    try {
        unreadable = co_await extractor->unreadable(run->videoPath, run->token);
    } catch (const std::exception& e) {
        unreadable = QString::fromUtf8(e.what());
    }
    // Checked again after every await, because cancellation or the hang timer may have ended the
    // run in the meantime.
    if (run->ended) {
        co_return;
    }
    if (unreadable) {
        run->report(*unreadable);
        run->finish();
        co_return;
    }
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    for (int i = 0; i < run->count && !run->ended; ++i) {
        if (!QFileInfo::exists(run->videoPath)) {
            break;
        }
        QString error;
        try {
            // Looked up per frame: a failure to create the folder becomes this frame's error
            // through the catch below, and the loop goes on.
            const QString folder = PathUtils::getTempDirectory();
            const auto extracted
                = co_await extractor->frameAtFraction(run->videoPath, double(i) / run->count, run->token);
            if (run->ended) {
                co_return;
            }
            const auto& frame = extracted.frame;
            if ((!frame || !frame->isValid()) && !QFileInfo::exists(run->videoPath)) {
                // The video went away while its frame was made: that failure is the video's end, as
                // it would have been had it gone a moment earlier, not a fault to report.
                break;
            }
            if (!frame || !frame->isValid()) {
                error = QStringLiteral("Cannot decode frame %1 of %2").arg(i + 1).arg(run->videoPath)
                    + (extracted.failure.isEmpty() ? QString() : QStringLiteral(": ") + extracted.failure);
            } else if (const QByteArray jpeg = extractor->encodeJpeg(*frame, kJpegQuality); jpeg.isEmpty()) {
                error = QStringLiteral("Cannot encode frame %1 of %2").arg(i + 1).arg(run->videoPath);
            } else {
                // Frame 3 of a run gets "<uuid>_03.jpg"; the number is zero-padded to two digits.
                const QString path
                    = QDir(folder).filePath(uuid + QStringLiteral("_%1.jpg").arg(i + 1, 2, 10, QLatin1Char('0')));
                // QSaveFile writes to a temporary file and replaces the target only on commit, so
                // a failed write leaves no partial JPEG under this name.
                QSaveFile file(path);
                if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size() || !file.commit()) {
                    error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
                } else {
                    ++run->made;
                    run->handlers.onThumbnail(path);
                }
            }
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        if (!error.isEmpty()) {
            run->report(error);
        }
    }
    // Reached after all frames, a vanished video or cancellation; in the last case finish() does
    // nothing, because ended is already set.
    run->finish();
}

} // namespace vandrel::services
