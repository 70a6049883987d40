/*
 * Wraps a QMediaPlayer that has an audio output and a video sink, and forwards its changes as
 * VideoPlayer signals. initialize() sets the source and waits up to 20 seconds for
 * initializeEnded. The status and error handlers raise that signal once, marking the load as
 * either initialized or failed. The frame size is taken from the first valid frames, or from the
 * metadata at load if no frame has come yet. The destructor takes the player apart in a fixed
 * order so the file is released at once.
 */
#include "app/trim_editor/media_video_player.h"

#include "app/views/common/player_audio_output.h"
#include "platform/core/signal_wait.h"

#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <chrono>

namespace vandrel::trim_editor {

namespace {

// A file that has not loaded by then will not.
constexpr auto kLoadTimeout = std::chrono::seconds(20);

} // namespace

MediaVideoPlayer::MediaVideoPlayer(QString path, QObject* parent)
    : VideoPlayer(parent)
    , m_path(std::move(path))
{
    m_player = new QMediaPlayer(this);
    m_audio = screens::attachAudioOutput(m_player);
    m_sink = new QVideoSink(m_player);
    m_player->setVideoSink(m_sink);
    // Each frame is passed on for painting. valueChanged fires only when the valid frame size
    // actually changes, not on every frame.
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        if (frame.isValid() && frame.size() != m_size) {
            m_size = frame.size();
            emit valueChanged();
        }
        emit frameChanged(frame);
    });
    connect(m_player, &QMediaPlayer::positionChanged, this, &VideoPlayer::valueChanged);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &VideoPlayer::valueChanged);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        // Once the outcome is settled, later status changes only refresh the UI and never raise
        // initializeEnded again.
        if (m_initialized || m_failed) {
            emit valueChanged();
            return;
        }
        // This backend may report a file it cannot read as loaded, with an error beside it.
        if (status == QMediaPlayer::LoadedMedia && m_player->error() == QMediaPlayer::NoError) {
            const QSize resolution = m_player->metaData().value(QMediaMetaData::Resolution).toSize();
            // A size taken from a frame that arrived first wins over the metadata.
            if (resolution.isValid() && m_size.isEmpty()) {
                m_size = resolution;
            }
            m_initialized = true;
            emit initializeEnded();
        } else if (status == QMediaPlayer::InvalidMedia) {
            m_failed = true;
            emit initializeEnded();
        }
    });
    // An error before the load settles counts as failure, so initialize() returns false instead of
    // waiting out the timeout.
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this] {
        if (!m_initialized && !m_failed) {
            m_failed = true;
            emit initializeEnded();
        }
    });
}

MediaVideoPlayer::~MediaVideoPlayer()
{
    // Let go of the file now, not later: an undone edit is deleted right after.
    m_player->disconnect(this);
    // Disconnecting first keeps the stop and the source reset below from emitting signals into a
    // half-destroyed object.
    m_player->stop();
    // The audio output leaves first: the backend's audio thread may still be writing to it.
    m_player->setAudioOutput(nullptr);
    // Clearing the source lets the backend close the file before the player is deleted.
    m_player->setSource(QUrl());
    delete m_player;
    m_player = nullptr;
}

QCoro::Task<bool> MediaVideoPlayer::initialize()
{
    QPointer<MediaVideoPlayer> self(this);
    m_player->setSource(QUrl::fromLocalFile(m_path));
    // If setting the source already settled the load synchronously, initializeEnded has fired and
    // waiting for it would only hit the timeout.
    if (!m_initialized && !m_failed) {
        co_await platform::signalOrTimeout(this, &MediaVideoPlayer::initializeEnded, kLoadTimeout);
    }
    // After a timeout both flags are still false, so the result is false. If the object was
    // destroyed during the wait, the check on self comes first and no member is read.
    co_return self&& m_initialized;
}

bool MediaVideoPlayer::isPlaying() const
{
    return m_player->playbackState() == QMediaPlayer::PlayingState;
}

Duration MediaVideoPlayer::position() const
{
    return fromMilliseconds(m_player->position());
}

Duration MediaVideoPlayer::duration() const
{
    return fromMilliseconds(m_player->duration());
}

void MediaVideoPlayer::play()
{
    m_player->play();
}

void MediaVideoPlayer::pause()
{
    m_player->pause();
}

void MediaVideoPlayer::seekTo(Duration position)
{
    m_player->setPosition(wholeMilliseconds(position));
}

} // namespace vandrel::trim_editor
