/*
 * Runs one trim-editor page: it owns the editor notifier, the thumbnail slider and its controller,
 * and one video player at a time. start() registers for app lifecycle events, opens the input
 * video and follows the shared blocked flag. Player events move the current position and loop
 * playback back to the left edge of the selection. confirm() runs a trim or erase and reloads the
 * page with its output, and undo() reloads the previous video. Because reload() swaps out
 * m_player, every coroutine checks after each wait that the page and its player still exist.
 */
#include "app/trim_editor/video_editor_page_controller.h"

#include "app/trim_editor/app_error.h"
#include "app/trim_editor/duration_extension.h"
#include "app/trim_editor/localized.h"
#include "app/trim_editor/media_video_player.h"
#include "app/trim_editor/thumbnail_slider_controller.h"
#include "app/trim_editor/thumbnail_slider_notifier.h"
#include "app/trim_editor/video_editor_notifier.h"
#include "app/trim_editor/video_player.h"

#include <QCoroTimer>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

namespace vandrel::trim_editor {

namespace {

Q_LOGGING_CATEGORY(lcTrimPage, "vandrel.trim_editor.page")

constexpr auto kSettle = std::chrono::milliseconds(300);

} // namespace

// With no factory given, each player is a MediaVideoPlayer owned by this page. The slider and its
// controller share m_editor, and both state signals are forwarded as changed().
VideoEditorPageController::VideoEditorPageController(
    QString path, std::shared_ptr<BlockedFlag> ipBlocked, PlayerFactory players, QObject* parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_ipBlocked(std::move(ipBlocked))
    , m_players(players ? std::move(players) : [](const QString& file, QObject* owner) -> VideoPlayer* {
        return new MediaVideoPlayer(file, owner);
    })
    , m_editor(new VideoEditorNotifier(this))
    , m_slider(new ThumbnailSliderNotifier(m_editor, this))
    , m_sliderController(new ThumbnailSliderController(m_editor, m_slider, this))
{
    connect(m_editor, &VideoEditorNotifier::stateChanged, this, &VideoEditorPageController::changed);
    connect(m_slider, &ThumbnailSliderNotifier::stateChanged, this, &VideoEditorPageController::changed);
}

// The observer is removed only if start() added it, and the listener only if one was registered.
// Its lambda captures this, so it must not run after destruction.
VideoEditorPageController::~VideoEditorPageController()
{
    if (m_started) {
        engine::AppLifecycle::instance().removeObserver(this);
    }
    if (m_ipBlocked && m_ipListener != 0) {
        m_ipBlocked->removeListener(m_ipListener);
    }
    disposePlayer();
    // However the page went, the edits it did not hand over go with it.
    m_editor->deleteTempFiles();
}

// Calling start() again does nothing. The player task is not awaited, so the blocked-flag listener
// is set up before the video has loaded.
void VideoEditorPageController::start()
{
    if (m_started) {
        return;
    }
    m_started = true;
    engine::AppLifecycle::instance().addObserver(this);
    initVideoPlayerController(m_path, false);
    if (m_ipBlocked && !m_ipBlocked->isDisposed()) {
        m_ipWasBlocked = m_ipBlocked->value();
        m_ipListener = m_ipBlocked->addListener([this] {
            if (m_ipBlocked->isDisposed()) {
                return;
            }
            const bool blocked = m_ipBlocked->value();
            // Pauses on the change to blocked; unblocking leaves playback to the user.
            if (blocked && !m_ipWasBlocked && m_player) {
                m_player->pause();
            }
            m_ipWasBlocked = blocked;
            emit changed();
        });
    }
}

// m_player is cleared before the delete. A pending initVideoPlayerController then finds m_player
// != player and stops. disconnect() ensures no more valueChanged events reach
// onVideoPlayerReceiveEvent.
void VideoEditorPageController::disposePlayer()
{
    if (!m_player) {
        return;
    }
    VideoPlayer* player = m_player;
    m_player = nullptr;
    m_sliderController->setPlayer(nullptr);
    player->disconnect(this);
    player->pause();
    delete player;
}

// playerChanged fires once when the player is set and again after it is ready. If initialize
// fails, the failure is only logged and setup continues. On an undo the file is already in the
// history, so it is not added again. A right fraction of 1 selects the whole video.
QCoro::Task<void> VideoEditorPageController::initVideoPlayerController(QString path, bool isUndoVideo)
{
    QPointer<VideoEditorPageController> self(this);
    m_completed = false;
    VideoPlayer* player = m_players(path, this);
    m_player = player;
    emit playerChanged();
    const bool ok = co_await player->initialize();
    // Stops if the page was destroyed or reload() replaced this player during the wait.
    if (!self || m_player != player) {
        co_return;
    }
    if (!ok) {
        qCWarning(lcTrimPage) << "cannot play" << path;
    }
    if (!isUndoVideo) {
        m_editor->addVideoFile(path);
    }
    m_editor->loadVideoThumbnails(kThumbnailCount, player->duration(), path);
    m_hasSlider = true;
    m_sliderController->setPlayer(player);
    m_sliderController->setUp(kContentWidth);
    m_editor->setSelectedRightDurationByPercentage(1);
    connect(player, &VideoPlayer::valueChanged, this, &VideoEditorPageController::onVideoPlayerReceiveEvent);
    emit playerChanged();
    emit changed();
}

void VideoEditorPageController::onVideoPlayerReceiveEvent()
{
    if (!m_player) {
        return;
    }
    const Duration position = m_player->position();
    const bool playing = m_player->isPlaying();
    // m_completed catches the first event that shows the end was reached, so repeated events at
    // the end do not seek back again. This path returns without emitting changed().
    if (!m_completed && !playing && position > Duration { 0 } && position >= m_player->duration()) {
        m_completed = true;
        setVideoToLeftDuration();
        return;
    }
    m_completed = false;
    if (playing) {
        m_editor->setCurrentVideoDuration(position);
        // For example, with a selection of 2 s to 5 s, an event at 5.02 s pauses playback and, 300
        // ms later, seeks back to 2 s.
        if (position >= m_editor->state().selectedRightDuration) {
            m_player->pause();
            setVideoToLeftDuration();
        }
    }
    emit changed();
}

QCoro::Task<void> VideoEditorPageController::setVideoToLeftDuration()
{
    QPointer<VideoEditorPageController> self(this);
    // The left edge is read before the wait, so a selection change made in the meantime is
    // ignored. The current position is still set even if the player is gone by then.
    const Duration left = m_editor->state().selectedLeftDuration;
    co_await QCoro::sleepFor(kSettle);
    if (!self) {
        co_return;
    }
    if (m_player) {
        m_player->seekTo(left);
    }
    m_editor->setCurrentVideoDuration(left);
}

bool VideoEditorPageController::canCancel() const
{
    const auto& s = m_editor->state();
    // Cancelling is allowed before any edit exists, or once thumbnail loading has finished.
    return s.tempFilePaths.isEmpty() || s.thumbnailsFinished;
}

bool VideoEditorPageController::canSave() const
{
    return !m_editor->state().tempFilePaths.isEmpty();
}

bool VideoEditorPageController::canConfirm() const
{
    const auto& s = m_editor->state();
    return s.mode == EditorMode::trim ? s.canTrim : s.canErase;
}

QString VideoEditorPageController::timeText() const
{
    const auto& s = m_editor->state();
    if (s.mode == EditorMode::erase) {
        // Erase mode shows the length that remains after the cut. For example, a 60 s video with
        // 10 s to 20 s selected shows 50 s.
        return QStringLiteral("- -:- -") + QStringLiteral(" / ")
            + DurationExtension::toEraseModeTimeString(
                s.videoDuration + s.selectedLeftDuration - s.selectedRightDuration);
    }
    const Duration range = s.selectedRightDuration - s.selectedLeftDuration;
    // Elapsed time is measured from the left edge and clamped to the range. For example, with left
    // 10 s, right 40 s and current 25 s, it shows 15 s of 30 s. A current time of 5 s shows 0.
    const Duration elapsed
        = std::clamp(s.currentVideoDuration - s.selectedLeftDuration, Duration { 0 }, std::max(range, Duration { 0 }));
    return DurationExtension::toTimeString(elapsed) + QStringLiteral(" / ") + DurationExtension::toTimeString(range);
}

void VideoEditorPageController::cancel()
{
    // m_closing stops a second close request.
    if (!canCancel() || m_closing) {
        return;
    }
    m_closing = true;
    if (m_player) {
        m_player->pause();
    }
    m_editor->deleteTempFiles();
    emit closeRequested(std::nullopt);
}

void VideoEditorPageController::save()
{
    if (!canSave() || m_closing) {
        return;
    }
    if (m_player) {
        m_player->pause();
    }
    const auto saved = m_editor->saveResultFilePath(m_editor->getResultFilePath());
    // A failed save leaves m_closing unset, so the page stays open and the user can try again.
    if (!saved) {
        emit errorRaised(AppError::saveFailed().toMessage());
        return;
    }
    m_closing = true;
    // The moved file is no longer where the history names it, so only the others go.
    m_editor->deleteTempFiles();
    emit closeRequested(*saved);
}

void VideoEditorPageController::switchMode(EditorMode mode)
{
    m_editor->switchMode(mode);
    m_slider->checkIsSelectionValid();
}

void VideoEditorPageController::pressPlay()
{
    if (!m_player) {
        return;
    }
    if (m_player->isPlaying()) {
        m_player->seekTo(m_editor->state().currentVideoDuration);
        m_player->pause();
    } else {
        m_player->play();
    }
    emit changed();
}

QCoro::Task<void> VideoEditorPageController::reload(QString path, bool isUndoVideo)
{
    QPointer<VideoEditorPageController> self(this);
    disposePlayer();
    co_await initVideoPlayerController(path, isUndoVideo);
    if (!self) {
        co_return;
    }
    co_await resetThumbnailSlider();
    if (!self) {
        co_return;
    }
    // The flag that undo() set is cleared only after both the player and the slider have been
    // rebuilt.
    if (isUndoVideo) {
        m_editor->setIsUndoing(false);
    }
}

void VideoEditorPageController::undo()
{
    if (!m_editor->state().canUndo()) {
        return;
    }
    m_editor->setIsUndoing(true);
    QPointer<VideoEditorPageController> self(this);
    const bool undone = m_editor->undoVideo([this, self](const QString& path) {
        if (self) {
            // isUndoVideo stops addVideoFile from adding the restored file to the history again.
            reload(path, true);
        }
    });
    // A refused undo (an edit is being set up) reloads nothing that would clear the flag later.
    if (!undone) {
        m_editor->setIsUndoing(false);
    }
}

void VideoEditorPageController::resetSelection()
{
    if (m_editor->state().canCancel) {
        resetThumbnailSlider();
    }
}

QCoro::Task<void> VideoEditorPageController::resetThumbnailSlider()
{
    QPointer<VideoEditorPageController> self(this);
    const double w = m_slider->state().thumbnailScrollViewContentWidth;
    // A width of zero or less means the slider has no layout yet, so nothing is reset.
    if (w <= 0) {
        co_return;
    }
    double left = 0;
    double right = w;
    Duration seek { 0 };
    if (m_editor->state().mode == EditorMode::trim) {
        m_slider->setLeftAndRightPosition(left, right);
        m_editor->setCurrentVideoDurationByPercentage(0);
    } else {
        // Erase mode starts with a 2-pixel range centred on the slider. For example, with w = 256
        // and a 64000 ms video, left is 127, f is 127/256 and the seek goes to trunc(64000 ×
        // 127/256) = 31750 ms.
        left = w / 2 - 1;
        right = w / 2 + 1;
        const double f = left / w;
        m_slider->setLeftAndRightPosition(left, right);
        m_editor->setCurrentVideoDurationByPercentage(f);
        seek = fromMilliseconds(
            static_cast<qint64>(std::trunc(double(wholeMilliseconds(m_editor->state().videoDuration)) * f)));
    }
    // The QPointer becomes null if disposePlayer deletes this player during the wait, which skips
    // the second seek.
    QPointer<VideoPlayer> player = m_player;
    if (player) {
        player->seekTo(seek);
    }
    co_await QCoro::sleepFor(kSettle);
    if (!self) {
        co_return;
    }
    if (player) {
        player->seekTo(seek);
    }
    // The selection is stored only after the wait, once the slider and player have settled.
    m_editor->setSelectedLeftDurationByPercentage(left / w);
    m_editor->setSelectedRightDurationByPercentage(right / w);
    m_slider->checkIsSelectionValid();
}

void VideoEditorPageController::confirm()
{
    if (!canConfirm()) {
        return;
    }
    if (m_player) {
        m_player->pause();
    }
    const EditorMode mode = m_editor->state().mode;
    if (mode == EditorMode::trim) {
        // Turning off trim or erase first makes canConfirm() false, so a second confirm is refused
        // while this one runs.
        m_editor->setCanTrim(false, false);
    } else {
        m_editor->setCanErase(false, false);
    }
    QPointer<VideoEditorPageController> self(this);
    auto onCancel = [] {};
    auto onError = [this, self](const QString& message) {
        if (self) {
            emit errorRaised(message);
        }
    };
    auto onSuccess = [this, self](const QString& path) {
        if (self) {
            // The new output is reloaded as a normal video, so addVideoFile adds it to the
            // history.
            reload(path, false);
        }
    };
    if (mode == EditorMode::trim) {
        m_editor->trimVideo(onCancel, onError, onSuccess);
    } else {
        m_editor->eraseVideo(onCancel, onError, onSuccess);
    }
}

void VideoEditorPageController::cancelProcessing()
{
    m_editor->ffmpegCancel();
}

void VideoEditorPageController::didChangeAppLifecycleState(engine::AppLifecycleState state)
{
    // If the app goes inactive while processing is loading, the run is cancelled and a notice is
    // stored. On resume the notice is shown once as a snackbar and then cleared.
    if (state == engine::AppLifecycleState::inactive && m_editor->state().isLoading) {
        m_editor->ffmpegCancel();
        m_editor->setCancelMessage(Localized::string(QStringLiteral("Editor_Previous_Process_Canceled")));
    } else if (state == engine::AppLifecycleState::resumed && m_editor->state().cancelMessage) {
        emit snackbarRequested(*m_editor->state().cancelMessage);
        m_editor->setCancelMessage(std::nullopt);
    }
}

} // namespace vandrel::trim_editor
