#pragma once

#include "app/services/utility/value_notifier.h"
#include "app/trim_editor/editor_mode.h"
#include "app/trim_editor/video_player.h"
#include "platform/engine/app/app_lifecycle.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vandrel::trim_editor {

class ThumbnailSliderController;
class ThumbnailSliderNotifier;
class VideoEditorNotifier;

// What the trim editor's page does, below its widgets: loading each video into a player, the
// playback bounds of the selected range, keep and erase, undo, the slider's reset, save and
// cancel, the caller's blocked flag and the application's lifecycle.
class VideoEditorPageController : public QObject, public engine::AppLifecycleObserver {
    Q_OBJECT
public:
    using BlockedFlag = services::ValueNotifier<bool>;
    using PlayerFactory = std::function<VideoPlayer*(const QString& path, QObject* parent)>;

    static constexpr int kThumbnailCount = 8;
    // The edit panel's width; the strip has 32 px of room on each side.
    static constexpr double kEditPanelWidth = 788;
    static constexpr double kContentWidth = kEditPanelWidth - 64;

    VideoEditorPageController(
        QString path, std::shared_ptr<BlockedFlag> ipBlocked, PlayerFactory players = {}, QObject* parent = nullptr);
    ~VideoEditorPageController() override;

    // Starts listening and loads the video; the page calls it once.
    void start();

    VideoEditorNotifier& editor() const { return *m_editor; }
    ThumbnailSliderNotifier& slider() const { return *m_slider; }
    ThumbnailSliderController& sliderController() const { return *m_sliderController; }
    VideoPlayer* player() const { return m_player; }
    bool hasSlider() const { return m_hasSlider; }

    bool canCancel() const;
    bool canSave() const;
    bool canConfirm() const;
    QString timeText() const;

    void cancel();
    void save();
    void switchMode(EditorMode mode);
    void pressPlay();
    void undo();
    void resetSelection();
    void confirm();
    void cancelProcessing();

    void didChangeAppLifecycleState(engine::AppLifecycleState state) override;

signals:
    // A new player replaced the old one.
    void playerChanged();
    void changed();
    void errorRaised(const QString& message);
    void snackbarRequested(const QString& text);
    // The page closes with the saved file, or with none.
    void closeRequested(std::optional<QString> savedPath);

private:
    QCoro::Task<void> initVideoPlayerController(QString path, bool isUndoVideo);
    QCoro::Task<void> setVideoToLeftDuration();
    QCoro::Task<void> resetThumbnailSlider();
    QCoro::Task<void> reload(QString path, bool isUndoVideo);
    void onVideoPlayerReceiveEvent();
    void disposePlayer();

    QString m_path;
    std::shared_ptr<BlockedFlag> m_ipBlocked;
    BlockedFlag::ListenerId m_ipListener = 0;
    bool m_ipWasBlocked = false;
    PlayerFactory m_players;
    VideoEditorNotifier* m_editor = nullptr;
    ThumbnailSliderNotifier* m_slider = nullptr;
    ThumbnailSliderController* m_sliderController = nullptr;
    QPointer<VideoPlayer> m_player;
    bool m_completed = false;
    bool m_hasSlider = false;
    bool m_started = false;
    bool m_closing = false;
};

} // namespace vandrel::trim_editor
