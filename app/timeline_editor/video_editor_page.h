#pragma once

#include "app/timeline_editor/video_editor_result.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVariantAnimation;

namespace vandrel::timeline_editor {

class EditorLocalStorage;
class EditorPlayer;
class MediaProcessor;
class NavigatorVideoEditorDialogs;
class OnboardingHintState;
class SynchronizedVideoTimeline;
class ThumbnailStripState;
class TimelineSync;
class UserOnboardingTooltip;
class VideoEditorPageState;

// The timeline editor's page: app bar, the video, the control bar, the synchronised timeline with
// the thumbnail strip and its hint, the zoom indicator and the editing menu. Its logic is in
// VideoEditorPageState; this widget shows it and forwards the user's actions.
class VideoEditorPage : public QWidget {
    Q_OBJECT
public:
    // What the page uses from the application; every member left empty takes the default.
    struct Options {
        MediaProcessor* processor = nullptr;
        std::function<std::unique_ptr<EditorPlayer>(const QString&)> makePlayer;
        std::function<QCoro::Task<qint64>()> freeBytes;
        EditorLocalStorage* storage = nullptr;
    };

    explicit VideoEditorPage(const QString& path, QWidget* parent = nullptr);
    VideoEditorPage(const QString& path, Options options, QWidget* parent = nullptr);
    ~VideoEditorPage() override;

    VideoEditorPageState& state() const { return *m_state; }
    ThumbnailStripState& strip() const { return *m_strip; }
    TimelineSync& sync() const { return *m_sync; }
    OnboardingHintState& hint() const { return *m_hint; }
    SynchronizedVideoTimeline* timelineView() const { return m_timelineView; }

signals:
    // The editor is done: the result after Save or a failure, none after Cancel.
    void closeRequested(std::optional<vandrel::timeline_editor::VideoEditorResult> result);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void refresh();
    void attachPlayer();
    void animateMenu(bool open);
    void placeHint();
    void layoutVideo();

    Options m_options;
    std::unique_ptr<EditorLocalStorage> m_ownStorage;
    std::unique_ptr<NavigatorVideoEditorDialogs> m_dialogs;
    VideoEditorPageState* m_state = nullptr;
    TimelineSync* m_sync = nullptr;
    ThumbnailStripState* m_strip = nullptr;
    OnboardingHintState* m_hint = nullptr;

    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    QWidget* m_videoBox = nullptr;
    QLabel* m_time = nullptr;
    QPushButton* m_play = nullptr;
    QPushButton* m_undo = nullptr;
    QPushButton* m_redo = nullptr;
    SynchronizedVideoTimeline* m_timelineView = nullptr;
    UserOnboardingTooltip* m_tooltip = nullptr;
    QWidget* m_menuGap = nullptr;
    QWidget* m_menu = nullptr;
    QToolButton* m_split = nullptr;
    QToolButton* m_delete = nullptr;
    QVariantAnimation* m_menuAnimation = nullptr;
    int m_positionListener = 0;
    bool m_started = false;
};

} // namespace vandrel::timeline_editor
