#pragma once

#include <QImage>
#include <QWidget>

class QVideoFrame;

namespace vandrel::screens {

// Paints the frames a video sink hands over, scaled into its rectangle. Painting them ourselves
// keeps the player an ordinary widget that other views can cover and that a screenshot shows.
class VideoFrameView : public QWidget {
    Q_OBJECT
public:
    explicit VideoFrameView(QWidget* parent = nullptr);

    void setFrame(const QVideoFrame& frame);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

} // namespace vandrel::screens
