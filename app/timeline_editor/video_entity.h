#pragma once

#include "app/timeline_editor/editor_duration.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vandrel::timeline_editor {

// One editing step of the timeline editor: a video file with the split points marked in it, the
// selected clip, the undo and redo stacks of splits, and the chain of steps that deletes made.
// A step is a value: every operation returns a new step. The one shared part is the thumbnail
// list, which every copy of a step holds by reference so that thumbnails made while a copy is on
// screen stay with the step.
class VideoEntity {
public:
    using Step = std::shared_ptr<const VideoEntity>;

    explicit VideoEntity(QString file, std::optional<int> selectIndex = std::nullopt,
        std::shared_ptr<QStringList> thumbnails = {}, QList<Duration> clips = {}, QList<Duration> redoClips = {},
        QList<Duration> previousClips = {}, Step previousStep = {}, Step redoStep = {});

    const QString& file() const { return m_file; }
    std::optional<int> selectIndex() const { return m_selectIndex; }
    const QStringList& thumbnails() const { return *m_thumbnails; }
    // Split points added in this step, oldest first.
    const QList<Duration>& clips() const { return m_clips; }
    // Split points taken back by undo, the last one taken back at the end.
    const QList<Duration>& redoClips() const { return m_redoClips; }
    // Split points carried over from the previous step, already shifted to this step's file.
    const QList<Duration>& previousClips() const { return m_previousClips; }
    const Step& previousStep() const { return m_previousStep; }
    const Step& redoStep() const { return m_redoStep; }
    // All split points of the step in ascending order.
    const QList<Duration>& splitPoints() const { return m_splitPoints; }
    int clipCount() const { return int(m_splitPoints.size()) + 1; }

    struct CopyArgs {
        std::optional<int> selectIndex;
        std::optional<QList<Duration>> clips;
        std::optional<QList<Duration>> redoClips;
        std::optional<Step> previousStep;
        std::optional<Step> redoStep;
        bool clearRedo = false;
        bool clearRedoStep = false;
        bool clearPreviousStep = false;
    };
    // The selection is exactly the one given (none unless given). With clearRedo the redo side is
    // emptied and the steps on it are disposed with their files.
    VideoEntity copyWith(const CopyArgs& args) const;
    VideoEntity withSelection(std::optional<int> selectIndex) const;
    VideoEntity unselect() const;

    // Marks a split point; the clip that ends at it becomes selected and the redo side is dropped.
    VideoEntity split(Duration position) const;
    // The step made by cutting clip `index` out of this step's video into `newFile`.
    VideoEntity deleteClip(Duration videoDuration, int index, const QString& newFile) const;
    // Takes back the newest split of this step, else steps back over the delete that made it.
    std::optional<VideoEntity> undo() const;
    std::optional<VideoEntity> redo() const;
    bool canUndo() const { return !m_clips.isEmpty() || m_previousStep != nullptr; }
    bool canRedo() const { return !m_redoClips.isEmpty() || m_redoStep != nullptr; }

    void setThumbnails(const QStringList& paths) const;

    // The files this step owns: thumbnails along the whole chain, every intermediate output of a
    // delete, everything on the redo side, and this step's own file when asked. The first step's
    // file, the user's video, is never among them.
    QStringList filesToDispose(bool deleteCurrentFile) const;
    void dispose(bool deleteCurrentFile) const;

    QString toString() const;

private:
    QString m_file;
    std::optional<int> m_selectIndex;
    std::shared_ptr<QStringList> m_thumbnails;
    QList<Duration> m_clips;
    QList<Duration> m_redoClips;
    QList<Duration> m_previousClips;
    Step m_previousStep;
    Step m_redoStep;
    QList<Duration> m_splitPoints;
};

} // namespace vandrel::timeline_editor
