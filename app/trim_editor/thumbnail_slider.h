#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace vandrel::trim_editor {

class ThumbnailSliderController;
class ThumbnailSliderNotifier;
class VideoEditorNotifier;

// The range selector: eight thumbnails of the video on screen, a handle at each end of the
// selection, the play-position indicator and the dimming of what the edit will remove. It only
// paints and forwards the pointer to its controller.
class ThumbnailSlider : public QWidget {
    Q_OBJECT
public:
    ThumbnailSlider(VideoEditorNotifier* editor, ThumbnailSliderNotifier* slider, ThumbnailSliderController* controller,
        int thumbnailCount, QWidget* parent = nullptr);

    // Width available to the slider's slot; the thumbnails share it less 64 px.
    void setAvailableWidth(double width);
    // The video's height / width: portrait videos fill a cell's width, wider ones its height.
    void setFrameShape(double heightOverWidth);
    double thumbnailWidth() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refreshPictures();

    QPointer<VideoEditorNotifier> m_editor;
    QPointer<ThumbnailSliderNotifier> m_slider;
    QPointer<ThumbnailSliderController> m_controller;
    int m_count = 8;
    double m_availableWidth = 788;
    double m_frameShape = 9.0 / 16.0;
    QList<QByteArray> m_decodedFrom;
    QList<QImage> m_pictures;
    double m_pressX = 0;
    double m_lastX = 0;
    bool m_dragging = false;
};

} // namespace vandrel::trim_editor
