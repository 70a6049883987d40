#pragma once

#include "app/services/media/ffmpeg_location.h"
#include "app/services/media/kept_ranges_command.h"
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
// when it is made. Every cut, a middle delete included, is one FFmpeg run after one ffprobe of the
// input's packets (services::KeptRangesCommand); outputs a failed or cancelled command leaves
// behind are deleted at once.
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

    // What each cut keeps, and its run from ffprobe's output for
    // services::StreamCopyCut::probeArguments.
    static QList<services::KeptRange> edgeCutRanges(bool keepTail, double seconds);
    static QList<services::KeptRange> middleCutRanges(double endSeconds, double startSeconds);
    static services::KeptRangesCommand edgeCutCommand(
        bool keepTail, const QString& input, double seconds, const QByteArray& probe);
    static services::KeptRangesCommand middleCutCommand(
        const QString& input, double endSeconds, double startSeconds, const QByteArray& probe);
    // The arguments of a thumbnail, before the output path.
    static QStringList thumbnailArguments(int maxWidth, const QString& input, double seconds);
    // Seconds in their shortest form with at least one digit after the point: 5.0, 12.345.
    static QString formatSeconds(double seconds);

    // Number of operations running now (for tests).
    int activeOperations() const { return int(m_active.size()); }

private:
    struct Operation;

    QCoro::Task<MediaResult> runCommand(std::shared_ptr<Operation> operation, QStringList arguments, QString extension,
        Progress progress, VideoEditorError failure);
    // The input's streams and packets; nothing when ffprobe fails.
    QCoro::Task<QByteArray> probe(std::shared_ptr<Operation> operation, QString input);
    // Probes the input, prepares the command off the event loop and runs it.
    QCoro::Task<MediaResult> cut(
        QString input, QList<services::KeptRange> kept, Progress progress, VideoEditorError failure);
    QCoro::Task<MediaResult> runCut(std::shared_ptr<Operation> operation, services::KeptRangesCommand command,
        Progress progress, VideoEditorError failure);
    std::shared_ptr<Operation> begin();
    void end(const std::shared_ptr<Operation>& operation);

    std::unique_ptr<services::FFmpegSetup> m_setup;
    std::vector<std::shared_ptr<Operation>> m_active;
};

} // namespace vandrel::timeline_editor
