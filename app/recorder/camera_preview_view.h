#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

namespace vandrel::platform {
class CameraController;
}

namespace vandrel::recorder {

// The camera's picture, scaled to cover the view and cropped; black while there is none.
class CameraPreviewView : public QWidget {
    Q_OBJECT
public:
    explicit CameraPreviewView(QWidget* parent = nullptr);

    // Follows the controller's preview from now on (none: black).
    void setController(platform::CameraController* controller, bool mirrored);
    void setFrame(const QImage& frame);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<platform::CameraController> m_controller;
    QImage m_frame;
    bool m_mirrored = false;
};

} // namespace vandrel::recorder
