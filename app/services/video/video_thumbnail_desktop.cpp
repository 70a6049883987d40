#include "app/services/video/video_thumbnail_desktop.h"

#include "app/services/utility/path_utils.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

namespace vandrel::services {

struct VideoThumbnailDesktop::Run {
    int count = 0;
    QString videoPath;
    Handlers handlers;
    platform::CancelTokenPtr token = std::make_shared<platform::CancelToken>();
};

VideoThumbnailDesktop::VideoThumbnailDesktop(std::shared_ptr<platform::FrameExtractor> extractor)
    : m_extractor(std::move(extractor))
{
}

VideoThumbnail::Cancel VideoThumbnailDesktop::createThumbnails(int count, QString videoPath, Handlers handlers)
{
    auto run = std::make_shared<Run>();
    run->count = count;
    run->videoPath = std::move(videoPath);
    run->handlers = std::move(handlers);
    extract(m_extractor, run);
    return [run] { run->token->cancel(); };
}

QCoro::Task<void> VideoThumbnailDesktop::extract(
    std::shared_ptr<platform::FrameExtractor> extractor, std::shared_ptr<Run> run)
{
    // Nothing is delivered inside createThumbnails itself.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    for (int i = 0; i < run->count && !run->token->isCancelled(); ++i) {
        if (!QFileInfo::exists(run->videoPath)) {
            break;
        }
        QString error;
        try {
            const QString folder = PathUtils::getTempDirectory();
            const auto frame = co_await extractor->frameAtFraction(run->videoPath, double(i) / run->count, run->token);
            if (run->token->isCancelled()) {
                co_return;
            }
            if (!frame || !frame->isValid()) {
                continue;
            }
            const QByteArray jpeg = extractor->encodeJpeg(*frame, kJpegQuality);
            if (jpeg.isEmpty()) {
                error = QStringLiteral("Cannot encode frame %1 of %2").arg(i + 1).arg(run->videoPath);
            } else {
                const QString path
                    = QDir(folder).filePath(uuid + QStringLiteral("_%1.jpg").arg(i + 1, 2, 10, QLatin1Char('0')));
                QSaveFile file(path);
                if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size() || !file.commit()) {
                    error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
                } else {
                    run->handlers.onThumbnail(path);
                }
            }
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        if (!error.isEmpty() && !run->token->isCancelled() && run->handlers.onError) {
            run->handlers.onError(error);
        }
    }
    if (!run->token->isCancelled() && run->handlers.onDone) {
        run->handlers.onDone();
    }
}

} // namespace vandrel::services
