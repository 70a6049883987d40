/*
 * Keeps the last valid frame as an image and paints it stretched over the whole widget on black;
 * invalid frames leave the previous image in place.
 */
#include "app/views/common/video_frame_view.h"

#include <QPainter>
#include <QVideoFrame>

namespace vandrel::screens {

VideoFrameView::VideoFrameView(QWidget* parent)
    : QWidget(parent)
{
    // paintEvent fills every pixel, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoFrameView::setFrame(const QVideoFrame& frame)
{
    if (!frame.isValid()) {
        return;
    }
    m_image = frame.toImage();
    update();
}

void VideoFrameView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), m_image);
    }
}

} // namespace vandrel::screens
