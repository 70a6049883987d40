/*
 * Paints the latest preview frame of the CameraController it is given. The frame is scaled to
 * cover the whole view and may be mirrored; the view falls back to black when there is no frame or
 * no initialised controller.
 */
#include "app/recorder/camera_preview_view.h"

#include "platform/plugins/camera/camera_controller.h"

#include <QPainter>

namespace vandrel::recorder {

CameraPreviewView::CameraPreviewView(QWidget* parent)
    : QWidget(parent)
{
    // paintEvent fills the whole rect black first, so Qt may skip erasing the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CameraPreviewView::setController(platform::CameraController* controller, bool mirrored)
{
    // The mirror flag updates even when the controller is unchanged, since render calls this on
    // every state.
    m_mirrored = mirrored;
    if (m_controller == controller) {
        return;
    }
    if (m_controller) {
        m_controller->disconnect(this);
    }
    m_controller = controller;
    // The old camera's last frame is dropped, so it is never drawn for the new one.
    m_frame = QImage();
    if (controller != nullptr) {
        connect(controller, &platform::CameraController::previewFrame, this, &CameraPreviewView::setFrame);
    }
    update();
}

void CameraPreviewView::setFrame(const QImage& frame)
{
    m_frame = frame;
    update();
}

void CameraPreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_frame.isNull() || !m_controller || !m_controller->isInitialized()) {
        return;
    }
    // The frame is scaled to cover the view and cropped. For example, 1280×720 in an 800×800 view
    // scales to about 1422×800, centred, with about 311px cut from each side.
    const QSize scaled = m_frame.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    QRect target(QPoint(0, 0), scaled);
    target.moveCenter(rect().center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_mirrored) {
        // Flips the picture about the view's vertical centre line.
        painter.translate(width(), 0);
        painter.scale(-1, 1);
    }
    painter.drawImage(target, m_frame);
}

} // namespace vandrel::recorder
