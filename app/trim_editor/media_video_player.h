/*
 * Declares the Qt Multimedia player used by the trim editor. m_initialized and m_failed record the
 * single load outcome: at most one becomes true, and initializeEnded fires when it does.
 */
#pragma once

#include "app/trim_editor/video_player.h"

#include <QString>

class QAudioOutput;
class QMediaPlayer;
class QVideoSink;

namespace vandrel::trim_editor {

// Plays a local file with Qt Multimedia; its frames are handed out for the page to paint.
class MediaVideoPlayer : public VideoPlayer {
    Q_OBJECT
public:
    explicit MediaVideoPlayer(QString path, QObject* parent = nullptr);
    ~MediaVideoPlayer() override;

    QCoro::Task<bool> initialize() override;
    bool isInitialized() const override { return m_initialized; }
    bool isPlaying() const override;
    Duration position() const override;
    Duration duration() const override;
    QSize size() const override { return m_size; }

    void play() override;
    void pause() override;
    void seekTo(Duration position) override;

signals:
    void initializeEnded();

private:
    QString m_path;
    // Deleted explicitly in the destructor, not left to Qt's parent cleanup.
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audio = nullptr;
    QVideoSink* m_sink = nullptr;
    // Empty until the first valid frame or the load metadata gives a size.
    QSize m_size;
    bool m_initialized = false;
    bool m_failed = false;
};

} // namespace vandrel::trim_editor
