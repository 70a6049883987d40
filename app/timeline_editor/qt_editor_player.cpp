/*
 * Plays one local file through QMediaPlayer, passing each decoded frame through a video sink to a
 * frame view it creates. Playback, position, duration and status changes all arrive as the single
 * valueChanged signal, and listeners read the new state back through the getters. initialize sets
 * the source and waits for loaded media with a known duration, then pauses so the first picture
 * shows. The destructor stops and unhooks the player, removes the audio output, clears the source
 * and only then deletes the view.
 */
#include "app/timeline_editor/qt_editor_player.h"

#include "app/views/common/player_audio_output.h"
#include "app/views/common/video_frame_view.h"
#include "platform/core/signal_wait.h"

#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVideoSink>

namespace vandrel::timeline_editor {

QtEditorPlayer::QtEditorPlayer(QString file, QObject* parent)
    : EditorPlayer(parent)
    , m_file(std::move(file))
    , m_player(new QMediaPlayer(this))
    , m_audio(screens::attachAudioOutput(m_player))
    , m_sink(new QVideoSink(m_player))
    , m_view(new screens::VideoFrameView)
{
    m_player->setVideoSink(m_sink);
    // The view is the connection's context, so the connection ends when the page deletes the view.
    connect(m_sink, &QVideoSink::videoFrameChanged, m_view.data(), [this](const QVideoFrame& frame) {
        if (m_view) {
            m_view->setFrame(frame);
        }
    });
    // The four player signals feed one valueChanged; nothing here tells listeners which value
    // changed.
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &EditorPlayer::valueChanged);
    connect(m_player, &QMediaPlayer::positionChanged, this, &EditorPlayer::valueChanged);
    connect(m_player, &QMediaPlayer::durationChanged, this, &EditorPlayer::valueChanged);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &EditorPlayer::valueChanged);
}

QtEditorPlayer::~QtEditorPlayer()
{
    // Released now: the decoder must let go of the file before an editor output may be deleted.
    m_player->disconnect(this);
    m_player->stop();
    // The audio output leaves first: the backend's audio thread may still be writing to it.
    m_player->setAudioOutput(nullptr);
    m_player->setSource(QUrl());
    // The page may already have deleted the view; the guarded pointer is then null and the delete
    // does nothing.
    delete m_view.data();
}

QCoro::Task<bool> QtEditorPlayer::initialize()
{
    // Checked on every loop turn, because the player object may be destroyed while the coroutine
    // is suspended.
    QPointer<QtEditorPlayer> self(this);
    m_player->setSource(QUrl::fromLocalFile(m_file));
    QTimer timeout;
    timeout.setSingleShot(true);
    // The overall limit is kLoadTimeoutMs (15 s). Each wait below lasts at most 200 ms, so the
    // status is read again even when no signal arrives.
    timeout.start(kLoadTimeoutMs);
    while (self && timeout.isActive()) {
        const auto status = m_player->mediaStatus();
        if (status == QMediaPlayer::InvalidMedia || m_player->error() != QMediaPlayer::NoError) {
            co_return false;
        }
        if ((status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia)
            && m_player->duration() > 0) {
            m_initialized = true;
            // Paused rather than stopped, the player decodes and shows the first picture.
            m_player->pause();
            emit valueChanged();
            co_return true;
        }
        co_await platform::signalOrTimeout(m_player, &QMediaPlayer::mediaStatusChanged, std::chrono::milliseconds(200));
    }
    co_return false;
}

Duration QtEditorPlayer::duration() const
{
    // QMediaPlayer reports milliseconds, and 0 while the duration is unknown.
    return std::chrono::milliseconds(m_player->duration());
}

Duration QtEditorPlayer::position() const
{
    return std::chrono::milliseconds(m_player->position());
}

bool QtEditorPlayer::isPlaying() const
{
    return m_player->playbackState() == QMediaPlayer::PlayingState;
}

bool QtEditorPlayer::isCompleted() const
{
    return m_player->mediaStatus() == QMediaPlayer::EndOfMedia;
}

void QtEditorPlayer::play()
{
    // After the end of the media, play starts again from the beginning.
    if (isCompleted()) {
        m_player->setPosition(0);
    }
    m_player->play();
}

void QtEditorPlayer::pause()
{
    m_player->pause();
}

QCoro::Task<void> QtEditorPlayer::seekTo(Duration position)
{
    // Any part below a millisecond is dropped. The task finishes at once and does not wait for the
    // seek to land.
    m_player->setPosition(std::chrono::duration_cast<std::chrono::milliseconds>(position).count());
    co_return;
}

QWidget* QtEditorPlayer::view()
{
    return m_view.data();
}

} // namespace vandrel::timeline_editor

namespace vandrel::timeline_editor {

QSize QtEditorPlayer::videoSize() const
{
    // Yields an empty size when the metadata carries no resolution.
    return m_player->metaData().value(QMediaMetaData::Resolution).toSize();
}

} // namespace vandrel::timeline_editor
