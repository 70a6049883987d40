#pragma once

#include "app/services/utility/temp_file_holds.h"
#include "app/trim_editor/media_processor.h"
#include "app/trim_editor/video_editor_state.h"
#include "platform/core/cancel_token.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QSet>

#include <functional>
#include <map>

namespace vandrel::trim_editor {

// Owns one trim editor's state and its edit history of temporary videos, and runs its FFmpeg
// commands. Each page has its own; when it goes away its running commands and thumbnail
// extraction are stopped and the files they were writing are deleted.
class VideoEditorNotifier : public QObject {
    Q_OBJECT
public:
    using OnCancel = std::function<void()>;
    using OnError = std::function<void(const QString& message)>;
    using OnSuccess = std::function<void(const QString& path)>;

    explicit VideoEditorNotifier(QObject* parent = nullptr);
    ~VideoEditorNotifier() override;

    const VideoEditorState& state() const { return m_state; }

    // The first call names the input video; later ones append an edit's output to the history.
    void addVideoFile(const QString& path);
    // Starts extracting `count` thumbnails of the video on screen; an older extraction is stopped
    // and its results are dropped from then on.
    void loadVideoThumbnails(int count, Duration duration, const QString& path);
    void switchMode(EditorMode mode);
    void setCanTrim(bool canCancel, bool canTrim);
    void setCanErase(bool canCancel, bool canErase);
    void setSelectedLeftDuration(Duration duration);
    void setSelectedRightDuration(Duration duration);
    void setCurrentVideoDuration(Duration duration);
    // A fraction of the video's length, in whole milliseconds.
    void setSelectedLeftDurationByPercentage(double fraction);
    void setSelectedRightDurationByPercentage(double fraction);
    void setCurrentVideoDurationByPercentage(double fraction);
    void setIsUndoing(bool undoing);
    void setCancelMessage(std::optional<QString> message);

    // Keeps the selected range of the current video in a new temporary video. At most one of the
    // callbacks is called, and none after this object has gone.
    void trimVideo(OnCancel onCancel, OnError onError, OnSuccess onSuccess);
    // Cuts the selected range out of the current video into a new temporary video.
    void eraseVideo(OnCancel onCancel, OnError onError, OnSuccess onSuccess);
    // Room for two copies of the input and 100 MiB more on the documents volume.
    QCoro::Task<bool> checkDiskSpaceIsEnough(QString inputPath);
    void ffmpegExecute(QStringList arguments, OnCancel onCancel, OnError onError, std::function<void()> onSuccess);
    void ffmpegBatchExecute(
        QList<QStringList> commands, OnCancel onCancel, OnError onError, std::function<void()> onSuccess);
    void ffmpegCancel();
    // Drops the newest edit and deletes its file once the player has let go of it; the callback
    // gets the video that is current again. Refused (false, no callback) while an edit is set up
    // or runs.
    bool undoVideo(const std::function<void(const QString& path)>& callback);
    QString getResultFilePath() const;
    // Moves the newest edit into the result folder under a time-stamped name. None when it could
    // not be moved: the file then stays where it was, still in the history.
    std::optional<QString> saveResultFilePath(const QString& path);
    void deleteTempFiles();

    // <documents>/VandrelCapture/result, created when missing.
    static QString resultDirectory();
    // "2024-03-05 14_07_09.123456.mp4": local time, microseconds only when not zero.
    static QString resultFileName(const QDateTime& time, int microseconds);

signals:
    void stateChanged();

private:
    void update(const std::function<void(VideoEditorState&)>& change);
    Duration fractionOfVideo(double fraction) const;
    QCoro::Task<void> readThumbnailsByteList(QString path, int count, platform::CancelTokenPtr cancel);
    QCoro::Task<void> runTrim(OnCancel onCancel, OnError onError, OnSuccess onSuccess);
    QCoro::Task<void> runErase(OnCancel onCancel, OnError onError, OnSuccess onSuccess);
    QCoro::Task<void> runBatch(
        QList<QStringList> commands, OnCancel onCancel, OnError onError, std::function<void()> onSuccess);
    // Files an operation is about to write: held against the queue's clean-up, any older file of
    // the same name removed first, and deleted if the editor closes before they are claimed.
    void markEditing(OnCancel& onCancel, OnError& onError, OnSuccess& onSuccess);
    void prepareOutputs(const QStringList& paths);
    void dropOutputs(const QStringList& paths);
    void hold(const QString& path);

    VideoEditorState m_state;
    // The running extraction's: cancelled by the next one and when this object goes.
    platform::CancelTokenPtr m_thumbnailsCancel;
    bool m_editing = false;
    QSet<MediaProcessor::RunId> m_runs;
    QSet<QString> m_pendingOutputs;
    std::map<QString, services::TempFileHold> m_holds;
};

} // namespace vandrel::trim_editor
