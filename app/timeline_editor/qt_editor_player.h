#pragma once

#include "app/timeline_editor/editor_player.h"

#include <QPointer>

class QAudioOutput;
class QMediaPlayer;
class QVideoSink;

namespace vandrel::screens {
class VideoFrameView;
}

namespace vandrel::timeline_editor {

// The editor's player over Qt Multimedia; the pictures go to a frame view of its own.
class QtEditorPlayer : public EditorPlayer {
    Q_OBJECT
public:
    explicit QtEditorPlayer(QString file, QObject* parent = nullptr);
    ~QtEditorPlayer() override;

    const QString& file() const override { return m_file; }
    QCoro::Task<bool> initialize() override;
    bool isInitialized() const override { return m_initialized; }
    Duration duration() const override;
    Duration position() const override;
    bool isPlaying() const override;
    bool isCompleted() const override;
    void play() override;
    void pause() override;
    QCoro::Task<void> seekTo(Duration position) override;
    QWidget* view() override;
    QSize videoSize() const override;

    // How long initialize() waits for the file to load.
    static constexpr int kLoadTimeoutMs = 15000;

private:
    QString m_file;
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audio = nullptr;
    QVideoSink* m_sink = nullptr;
    // Shown inside the page, which may own it by then; whichever goes first deletes it.
    QPointer<screens::VideoFrameView> m_view;
    bool m_initialized = false;
};

} // namespace vandrel::timeline_editor
