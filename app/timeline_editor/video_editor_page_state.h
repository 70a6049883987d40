#pragma once

#include "app/services/utility/value_notifier.h"
#include "app/timeline_editor/editor_duration.h"
#include "app/timeline_editor/video_editor_result.h"
#include "app/timeline_editor/video_entity.h"
#include "app/timeline_editor/video_timeline.h"
#include "platform/engine/app/app_lifecycle.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace vandrel::timeline_editor {

class EditorPlayer;
class LinkedScrollControllerGroup;
class MediaProcessor;
class VideoEditorDialogs;

// Everything the timeline editor's page does, below its widgets: the current step and its player,
// split, delete through FFmpeg behind the processing dialog, undo, redo, save and cancel, the disk
// check, pausing the application while processing, and the files left when the page closes.
class VideoEditorPageState : public QObject, public engine::AppLifecycleObserver {
    Q_OBJECT
public:
    struct Dependencies {
        MediaProcessor* processor = nullptr;
        VideoEditorDialogs* dialogs = nullptr;
        std::function<std::unique_ptr<EditorPlayer>(const QString& file)> makePlayer;
        // Free bytes of the volume of the documents folder.
        std::function<QCoro::Task<qint64>()> freeBytes;
        // Ends the editor's route; none for Cancel.
        std::function<void(std::optional<VideoEditorResult>)> close;
    };

    VideoEditorPageState(QString path, Dependencies dependencies, QObject* parent = nullptr);
    ~VideoEditorPageState() override;

    // Opens the first step and, once the page is on screen, checks the free space.
    void start();

    const QString& path() const { return m_path; }
    const VideoEntity& videoEntity() const { return m_step; }
    EditorPlayer* player() const { return m_player.get(); }
    services::ValueNotifier<VideoTimeline>& timelineNotifier() { return m_timeline; }
    services::ValueNotifier<Duration>& positionNotifier() { return m_position; }
    LinkedScrollControllerGroup& scrollGroup() const { return *m_scrollGroup; }
    bool isMenuOpen() const { return m_menuOpen; }
    bool isProcessing() const { return m_processing; }
    bool isClosed() const { return m_closed; }

    bool isPlayerReady() const;
    bool canSplit() const;
    bool canDelete() const;
    bool canSave() const;
    bool canUndo() const;
    bool canRedo() const;

    void selectClip(int clip);
    void unselect();
    void split();
    void undo();
    void redo();
    void togglePlay();
    void save();
    void cancel();
    QCoro::Task<> deleteSelectedClip();

    // More than twice the file's size and 100 MiB left free.
    QCoro::Task<bool> checkDiskSpaceIsEnough(QString path);
    static bool isDiskSpaceEnough(qint64 fileBytes, qint64 freeBytes);

    void didChangeAppLifecycleState(engine::AppLifecycleState state) override;

signals:
    void changed();
    // A new player took the old one's place (the view shows its pictures).
    void playerChanged();
    // The editing menu opens (true) or closes.
    void menuAnimation(bool open);

private:
    QCoro::Task<> initController(VideoEntity step, bool reinitialize = true);
    QCoro::Task<> checkDiskSpaceAtStart();
    QCoro::Task<> pop(std::optional<VideoEditorResult> result);
    QCoro::Task<> showDiskSpaceError();
    void setStep(VideoEntity step);
    void closeWith(std::optional<VideoEditorResult> result);

    QString m_path;
    Dependencies m_deps;
    VideoEntity m_step;
    std::unique_ptr<EditorPlayer> m_player;
    services::ValueNotifier<VideoTimeline> m_timeline { VideoTimeline {} };
    services::ValueNotifier<Duration> m_position { Duration {} };
    LinkedScrollControllerGroup* m_scrollGroup = nullptr;
    bool m_menuOpen = false;
    bool m_processing = false;
    bool m_canceledByPause = false;
    bool m_deleteCurrentFileOnDispose = false;
    bool m_closed = false;
    bool m_popping = false;
};

} // namespace vandrel::timeline_editor
