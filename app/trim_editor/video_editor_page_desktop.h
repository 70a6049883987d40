#pragma once

#include "app/trim_editor/video_editor_page_controller.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QTimer;

namespace vandrel::screens {
class VideoFrameView;
}

namespace vandrel::trim_editor {

class FFMPEGLoadingDialog;
class ThumbnailSlider;

// The trim editor's screen: app bar, mode buttons, the video with its play bar, the thumbnail
// slider and the confirm bar, over a controller that holds all of its logic.
class VideoEditorPageDesktop : public QWidget {
    Q_OBJECT
public:
    VideoEditorPageDesktop(QString path, std::shared_ptr<VideoEditorPageController::BlockedFlag> ipBlocked,
        VideoEditorPageController::PlayerFactory players = {}, QWidget* parent = nullptr);
    ~VideoEditorPageDesktop() override;

    VideoEditorPageController& controller() const { return *m_controller; }

signals:
    // After Save with the saved file, after Cancel with none.
    void closeRequested(std::optional<QString> savedPath);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void attachPlayer();
    void showSnackBar(const QString& text);
    void layoutOverlays();

    VideoEditorPageController* m_controller = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    QToolButton* m_trimMode = nullptr;
    QToolButton* m_eraseMode = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_videoArea = nullptr;
    QWidget* m_videoHolder = nullptr;
    screens::VideoFrameView* m_frames = nullptr;
    QWidget* m_playBar = nullptr;
    QLabel* m_time = nullptr;
    QToolButton* m_play = nullptr;
    QToolButton* m_undo = nullptr;
    QWidget* m_editPanel = nullptr;
    ThumbnailSlider* m_slider = nullptr;
    QToolButton* m_resetSelection = nullptr;
    QToolButton* m_confirm = nullptr;
    FFMPEGLoadingDialog* m_loading = nullptr;
    QLabel* m_snackBar = nullptr;
    QTimer* m_snackBarTimer = nullptr;
};

} // namespace vandrel::trim_editor
