#pragma once

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

class QAudioOutput;
class QMediaPlayer;
class QSlider;
class QToolButton;
class QVideoSink;

namespace vandrel::screens {

class Shimmer;
class VideoFrameView;
class VisibilityDetector;

// A preview player of one local video in a 16:9 area. It shows a shimmer until the video is
// loaded, then play/pause and position controls along the bottom of the area and the video fitted,
// in its own shape, into the rest. Whenever
// it is not entirely visible it pauses; nothing but the user starts it again.
class VideoView : public QWidget {
    Q_OBJECT
public:
    explicit VideoView(const QString& path, QWidget* parent = nullptr);
    ~VideoView() override;

    // A different path loads the new file; the old player is released first.
    void setPath(const QString& path);
    const QString& path() const { return m_path; }
    bool isLoading() const { return m_loading; }
    QMediaPlayer* player() const { return m_player; }
    QWidget* playerView() const { return m_playerView; }

    // The video's size inside the area: as large as fits, keeping the video's aspect ratio.
    static QSizeF fittedSize(const QSizeF& area, double aspectRatio);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width * 9 / 16; }
    QSize sizeHint() const override { return { 480, 270 }; }

signals:
    void loadingChanged(bool loading);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void initVideo();
    void disposeController();
    void setLoading(bool loading);
    void layoutPlayer();
    QRect areaRect() const;

    QString m_path;
    bool m_loading = false;
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audio = nullptr;
    QVideoSink* m_sink = nullptr;
    Shimmer* m_loadingView = nullptr;
    QWidget* m_playerView = nullptr;
    VideoFrameView* m_frames = nullptr;
    QWidget* m_controls = nullptr;
    QToolButton* m_playButton = nullptr;
    QSlider* m_position = nullptr;
    QSize m_videoSize;
    VisibilityDetector* m_visibility = nullptr;
};

} // namespace vandrel::screens
