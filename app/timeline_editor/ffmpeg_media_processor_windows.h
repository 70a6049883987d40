#pragma once

#include "app/services/media/ffmpeg_location.h"
#include "app/services/media/stream_copy_cut.h"
#include "app/timeline_editor/media_processor.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

namespace vandrel::services {
class FFmpegRunner;
class FFmpegSetup;
} // namespace vandrel::services

namespace vandrel::timeline_editor {

// Runs the editor's FFmpeg commands as child processes, after its own FFmpeg set-up, which starts
// when it is made. A cut copies the streams where its pieces start and end at keyframes and
// re-encodes what it keeps everywhere else, so that it is exact to the frame; joins copy the
// streams; outputs a failed or cancelled command leaves behind are deleted at once.
class FFmpegMediaProcessorWindows : public QObject, public MediaProcessor {
    Q_OBJECT
public:
    explicit FFmpegMediaProcessorWindows(
        services::FFmpegLocation location = services::FFmpegLocation::standard(), QObject* parent = nullptr);
    ~FFmpegMediaProcessorWindows() override;

    QCoro::Task<MediaResult> edgeCut(bool keepTail, Progress progress, QString input, double seconds) override;
    QCoro::Task<MediaResult> middleCut(
        Progress progress, QString input, double endSeconds, double startSeconds) override;
    QCoro::Task<MediaResult> extractThumbnail(int maxWidth, QString input, double seconds) override;
    // One FFmpeg run for all of them (platform::FFmpegFrameStream).
    QCoro::Task<void> extractThumbnails(int maxWidth, QString input, double intervalSeconds, int count,
        std::function<void(int index, MediaResult result)> onThumbnail,
        std::shared_ptr<platform::CancelToken> token) override;
    void cancel() override;

    // The arguments of each command, before the output path. A cut copies where `copyCut` allows.
    static QStringList edgeCutArguments(bool keepTail, const QString& input, double seconds,
        const services::StreamCopyCut& copyCut = services::StreamCopyCut());
    static QStringList joinArguments(const QString& listFile);
    // The video and audio encoding of every cut.
    static QStringList encodeArguments();
    static QStringList thumbnailArguments(int maxWidth, const QString& input, double seconds);
    // A concat list naming the files in order, each quoted as the concat format reads it.
    static QByteArray concatList(const QStringList& files);
    // Seconds in their shortest form with at least one digit after the point: 5.0, 12.345.
    static QString formatSeconds(double seconds);

    // Number of operations running now (for tests).
    int activeOperations() const { return int(m_active.size()); }

private:
    struct Operation;

    QCoro::Task<MediaResult> runCommand(std::shared_ptr<Operation> operation, QStringList arguments, QString extension,
        Progress progress, VideoEditorError failure);
    // Where the input can be cut by copy; nowhere when ffprobe fails.
    QCoro::Task<services::StreamCopyCut> probeCopyCut(std::shared_ptr<Operation> operation, QString input);
    QCoro::Task<MediaResult> runEdgeCut(std::shared_ptr<Operation> operation, bool keepTail, Progress progress,
        QString input, double seconds, services::StreamCopyCut copyCut);
    std::shared_ptr<Operation> begin();
    void end(const std::shared_ptr<Operation>& operation);

    std::unique_ptr<services::FFmpegSetup> m_setup;
    std::vector<std::shared_ptr<Operation>> m_active;
};

} // namespace vandrel::timeline_editor
