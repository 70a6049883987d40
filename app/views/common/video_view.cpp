#include "app/views/common/video_view.h"

#include "app/views/common/app_colors.h"
#include "app/views/common/player_audio_output.h"
#include "app/views/common/semantics.h"
#include "app/views/common/shimmer.h"
#include "app/views/common/video_frame_view.h"
#include "app/views/common/visibility_detector.h"

#include <QHBoxLayout>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <QVideoFrame>
#include <QVideoSink>
#include <algorithm>

namespace vandrel::screens {

namespace {

constexpr int kControlsHeight = 32;

} // namespace

VideoView::VideoView(const QString& path, QWidget* parent)
    : QWidget(parent)
    , m_path(path)
{
    setObjectName(QStringLiteral("video_view"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* greyBox = new QWidget;
    greyBox->setAutoFillBackground(true);
    QPalette palette = greyBox->palette();
    palette.setColor(QPalette::Window, colors::lightGrey());
    greyBox->setPalette(palette);
    m_loadingView = Shimmer::fromColors(colors::lightGrey(), greyBox, colors::lighterGrey(), true);
    m_loadingView->setParent(this);
    setSemanticsLabel(m_loadingView, QStringLiteral("video_view__loading"));

    m_playerView = new QWidget(this);
    setSemanticsLabel(m_playerView, QStringLiteral("video_view__player"));
    m_frames = new VideoFrameView(m_playerView);
    auto* controls = new QWidget(m_playerView);
    controls->setObjectName(QStringLiteral("video_view__controls"));
    controls->setAutoFillBackground(true);
    QPalette controlsPalette = controls->palette();
    controlsPalette.setColor(QPalette::Window, QColor(0, 0, 0, 0x99));
    controls->setPalette(controlsPalette);
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(6, 0, 10, 0);
    m_playButton = new QToolButton(controls);
    setSemanticsLabel(m_playButton, QStringLiteral("video_view__play_button"));
    m_playButton->setAutoRaise(true);
    m_playButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    row->addWidget(m_playButton);
    m_position = new QSlider(Qt::Horizontal, controls);
    setSemanticsLabel(m_position, QStringLiteral("video_view__position_slider"));
    row->addWidget(m_position, 1);
    m_frames->setObjectName(QStringLiteral("video_view__frames"));
    m_controls = controls;
    // Letterbox: what the video leaves of the area is black.
    m_playerView->setAutoFillBackground(true);
    QPalette playerPalette = m_playerView->palette();
    playerPalette.setColor(QPalette::Window, Qt::black);
    m_playerView->setPalette(playerPalette);
    m_playerView->hide();

    connect(m_playButton, &QToolButton::clicked, this, [this] {
        if (m_player == nullptr) {
            return;
        }
        if (m_player->playbackState() == QMediaPlayer::PlayingState) {
            m_player->pause();
        } else {
            m_player->play();
        }
    });
    connect(m_position, &QSlider::sliderMoved, this, [this](int position) {
        if (m_player != nullptr) {
            m_player->setPosition(position);
        }
    });

    // Keyed to this view: whatever path it shows, a view that is not entirely visible pauses.
    m_visibility = new VisibilityDetector(this);
    connect(m_visibility, &VisibilityDetector::visibilityChanged, this, [this](double fraction) {
        if (fraction < 1 && m_player != nullptr) {
            m_player->pause();
        }
    });

    initVideo();
}

VideoView::~VideoView()
{
    disposeController();
}

void VideoView::setPath(const QString& path)
{
    if (path == m_path) {
        return;
    }
    m_path = path;
    initVideo();
}

QSizeF VideoView::fittedSize(const QSizeF& area, double aspectRatio)
{
    if (aspectRatio <= 0 || area.isEmpty()) {
        return area;
    }
    // Bound by the width when the video is wider than the area, else by the height, so that a
    // video of any shape stays inside.
    if (aspectRatio >= area.width() / area.height()) {
        return { area.width(), area.width() / aspectRatio };
    }
    return { area.height() * aspectRatio, area.height() };
}

void VideoView::initVideo()
{
    setLoading(true);
    disposeController();
    m_videoSize = {};

    m_player = new QMediaPlayer(this);
    m_audio = attachAudioOutput(m_player);
    m_sink = new QVideoSink(m_player);
    m_player->setVideoSink(m_sink);
    auto* player = m_player;
    connect(m_sink, &QVideoSink::videoFrameChanged, m_frames, [this](const QVideoFrame& frame) {
        m_frames->setFrame(frame);
        if (frame.isValid() && frame.size() != m_videoSize) {
            m_videoSize = frame.size();
            layoutPlayer();
        }
    });
    connect(player, &QMediaPlayer::mediaStatusChanged, this, [this, player](QMediaPlayer::MediaStatus status) {
        if (player != m_player) {
            return;
        }
        // This backend may report a file it cannot read as loaded, with an error beside it.
        if (status == QMediaPlayer::LoadedMedia && m_loading && player->error() == QMediaPlayer::NoError) {
            const QSize resolution = player->metaData().value(QMediaMetaData::Resolution).toSize();
            if (resolution.isValid() && m_videoSize.isEmpty()) {
                m_videoSize = resolution;
            }
            // Paused rather than stopped, the player decodes and shows the first picture instead of
            // a black box until the user presses Play.
            player->pause();
            setLoading(false);
        }
    });
    connect(player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        m_playButton->setIcon(
            style()->standardIcon(state == QMediaPlayer::PlayingState ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    });
    connect(player, &QMediaPlayer::durationChanged, m_position,
        [this](qint64 duration) { m_position->setRange(0, int(duration)); });
    connect(player, &QMediaPlayer::positionChanged, m_position, [this](qint64 position) {
        if (!m_position->isSliderDown()) {
            m_position->setValue(int(position));
        }
    });
    m_player->setSource(QUrl::fromLocalFile(m_path));
}

void VideoView::disposeController()
{
    if (m_player == nullptr) {
        return;
    }
    // Released now, not later: its decoder and file must be gone before the next one starts.
    auto* player = std::exchange(m_player, nullptr);
    player->disconnect(this);
    player->stop();
    // The audio output leaves first: the backend's audio thread may still be writing to it.
    player->setAudioOutput(nullptr);
    player->setSource(QUrl());
    delete player;
    m_audio = nullptr;
    m_sink = nullptr;
    m_frames->setFrame({});
}

void VideoView::setLoading(bool loading)
{
    if (loading == m_loading && m_playerView->isVisible() != loading) {
        return;
    }
    m_loading = loading;
    m_loadingView->setVisible(loading);
    m_loadingView->setShimmerEnabled(loading);
    m_playerView->setVisible(!loading);
    layoutPlayer();
    emit loadingChanged(loading);
}

QRect VideoView::areaRect() const
{
    const QSizeF area = fittedSize(QSizeF(size()), 16.0 / 9.0);
    return { int((width() - area.width()) / 2), int((height() - area.height()) / 2), int(area.width()),
        int(area.height()) };
}

void VideoView::layoutPlayer()
{
    const QRect area = areaRect();
    m_loadingView->setGeometry(area);
    // The control bar takes the bottom of the area; the video is fitted into what is above it, so
    // that the bar never squeezes the picture out of its shape.
    m_playerView->setGeometry(area);
    const int barTop = std::max(0, area.height() - kControlsHeight);
    m_controls->setGeometry(0, barTop, area.width(), area.height() - barTop);
    const double aspect = m_videoSize.isEmpty() ? 16.0 / 9.0 : double(m_videoSize.width()) / m_videoSize.height();
    const QSizeF video = fittedSize(QSizeF(area.width(), barTop), aspect);
    m_frames->setGeometry(qRound((area.width() - video.width()) / 2), qRound((barTop - video.height()) / 2),
        qRound(video.width()), qRound(video.height()));
}

void VideoView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPlayer();
}

} // namespace vandrel::screens
