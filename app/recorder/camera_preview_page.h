#pragma once

#include "app/recorder/camera_preview_controller.h"
#include "app/recorder/snack_bar_duration.h"

#include <QWidget>

class QPushButton;
class QStackedLayout;

namespace vandrel::recorder {

class BusyIndicator;
class CameraPreviewView;
class CancelConfirmView;
class RecordButton;
class SnackBar;
class TimeIndicator;

// The recording screen: renders the controller's CameraState and forwards the presses. Each
// opening has a controller (and so a record) of its own. It closes its own route with the
// controller's result; a back or close request shows the cancel confirmation instead.
class CameraPreviewPage : public QWidget {
    Q_OBJECT
public:
    explicit CameraPreviewPage(QWidget* parent = nullptr);
    CameraPreviewPage(RecorderPlatform platform, QWidget* parent);
    ~CameraPreviewPage() override;

    CameraPreviewController& controller() { return *m_controller; }
    // What the navigator runs instead of popping this page.
    void requestBack();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void render(const CameraState& state);
    void layoutControls();
    void showSnackBar(const QString& message, SnackBarDuration duration);
    void finish(const std::optional<RecorderResult>& result);

    CameraPreviewController* m_controller;
    bool m_opened = false;
    QStackedLayout* m_stack;
    QWidget* m_black;
    QWidget* m_busy;
    CancelConfirmView* m_cancelConfirm;
    QWidget* m_recordingView;
    CameraPreviewView* m_preview;
    QPushButton* m_switchCamera;
    QPushButton* m_flash;
    QPushButton* m_close;
    QPushButton* m_done;
    RecordButton* m_record;
    TimeIndicator* m_timeIndicator;
    QWidget* m_savingCard;
    QWidget* m_waitingCard;
    SnackBar* m_snackBar;
};

} // namespace vandrel::recorder
