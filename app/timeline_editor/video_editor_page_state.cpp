/*
 * Holds the editor's current VideoEntity step and the player built for that step's file, and turns
 * the user's actions into new steps. Split, and an undo or redo within one file, only swap the
 * step. An undo or redo that lands on another file, and every finished delete, go through
 * initController, which replaces the player. Deleting runs the MediaProcessor behind the
 * processing dialog, and leaving goes through pop and closeWith. Each coroutine re-checks a
 * QPointer to itself and m_closed after its awaits, since the state can be destroyed or closed
 * meanwhile.
 */
#include "app/timeline_editor/video_editor_page_state.h"

#include "app/services/localization/localization.h"
#include "app/timeline_editor/editor_player.h"
#include "app/timeline_editor/linked_scroll_controller_group.h"
#include "app/timeline_editor/media_processor.h"
#include "app/timeline_editor/split_rule.h"
#include "app/timeline_editor/video_editor_dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

namespace vandrel::timeline_editor {

namespace {

Q_LOGGING_CATEGORY(lcEditorPage, "vandrel.timeline_editor.page")

using services::translate;

// Bytes per mebibyte, used to compare sizes in MiB.
constexpr double kMiB = 1024.0 * 1024.0;

// The translation of editor__error, a space and the number, e.g. code 3 ends in " 3".
QString errorTitle(int code)
{
    return translate(QStringLiteral("editor__error")) + QLatin1Char(' ') + QString::number(code);
}

} // namespace

// Registers with AppLifecycle so that pausing the application can cancel processing; the scroll
// group is parented to this object and dies with it.
VideoEditorPageState::VideoEditorPageState(QString path, Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_deps(std::move(dependencies))
    , m_step(m_path)
    , m_scrollGroup(new LinkedScrollControllerGroup(this))
{
    engine::AppLifecycle::instance().addObserver(this);
}

// The player is released before the step's files are removed because it was made from the current
// file, which dispose may delete after a Cancel or a failure.
VideoEditorPageState::~VideoEditorPageState()
{
    engine::AppLifecycle::instance().removeObserver(this);
    m_player.reset();
    m_step.dispose(m_deleteCurrentFileOnDispose);
    m_timeline.dispose();
    m_position.dispose();
}

// No player exists yet, so initController is told not to reset one.
void VideoEditorPageState::start()
{
    initController(VideoEntity(m_path), false);
    // Once the page is on screen, so that a dialog has a page to stand on.
    QTimer::singleShot(0, this, [this] { checkDiskSpaceAtStart(); });
}

// The QPointer detects destruction during the await; m_closed skips the dialog if the user has
// already left.
QCoro::Task<> VideoEditorPageState::checkDiskSpaceAtStart()
{
    QPointer<VideoEditorPageState> self(this);
    const bool enough = co_await checkDiskSpaceIsEnough(m_path);
    if (self && !enough && !m_closed) {
        co_await showDiskSpaceError();
    }
}

QCoro::Task<> VideoEditorPageState::showDiskSpaceError()
{
    co_await m_deps.dialogs->showMessage(errorTitle(errorCode(VideoEditorError::diskSpace)),
        getDescription(VideoEditorError::diskSpace), translate(QStringLiteral("editor__confirm")), std::nullopt);
}

// Uses a strict comparison in MiB: a 200 MiB file with 500 MiB free gives 500 - 400 - 100 = 0,
// which is not enough; 501 MiB free is enough.
bool VideoEditorPageState::isDiskSpaceEnough(qint64 fileBytes, qint64 freeBytes)
{
    return static_cast<double>(freeBytes) / kMiB - 2 * (static_cast<double>(fileBytes) / kMiB) - 100 > 0;
}

// QFileInfo reports 0 bytes for a missing file, which leaves only the 100 MiB margin.
QCoro::Task<bool> VideoEditorPageState::checkDiskSpaceIsEnough(QString path)
{
    const qint64 file = QFileInfo(path).size();
    const qint64 free = co_await m_deps.freeBytes();
    co_return isDiskSpaceEnough(file, free);
}

// Makes the step current and announces a new player before the slow initialize. Afterwards the
// duration goes into the timeline; a selection s of at least 1 seeks to split point s-1, or to the
// end if there is none, and selects s-1. Otherwise the position returns to zero.
QCoro::Task<> VideoEditorPageState::initController(VideoEntity step, bool reinitialize)
{
    QPointer<VideoEditorPageState> self(this);
    setStep(std::move(step));
    if (reinitialize) {
        m_player.reset();
    }
    m_player = m_deps.makePlayer(m_step.file());
    auto* player = m_player.get();
    emit playerChanged();
    emit changed();
    const bool ready = co_await player->initialize();
    // A later call may have replaced the player while this one was initializing, so only the
    // latest call carries on.
    if (!self || player != m_player.get()) {
        co_return;
    }
    if (!ready) {
        qCWarning(lcEditorPage) << "the player cannot open" << m_step.file();
        co_return;
    }
    auto timeline = m_timeline.value();
    timeline.videoDuration = player->duration();
    m_timeline.setValue(timeline);
    const auto selection = m_step.selectIndex();
    // Example: deleting clip 2 of points [2s, 5s] yields points [2s] with selection 2, so previous
    // is 1, which is past the list, and the player seeks to the end.
    if (selection && *selection - 1 >= 0) {
        const int previous = *selection - 1;
        const auto& points = m_step.splitPoints();
        const Duration target = previous < points.size() ? points[previous] : player->duration();
        player->seekTo(target);
        m_position.setValue(target);
        setStep(m_step.withSelection(previous));
    } else {
        m_position.setValue(Duration {});
    }
    emit changed();
}

void VideoEditorPageState::setStep(VideoEntity step)
{
    m_step = std::move(step);
    emit changed();
}

bool VideoEditorPageState::isPlayerReady() const
{
    return m_player != nullptr && m_player->isInitialized();
}

// The player's duration is only read once the player is ready.
bool VideoEditorPageState::canSplit() const
{
    return isPlayerReady() && timeline_editor::canSplit(m_step, m_position.value(), m_player->duration());
}

// m_processing blocks a second delete while one is running; deleteSelectedClip checks player
// readiness itself.
bool VideoEditorPageState::canDelete() const
{
    return m_step.selectIndex().has_value() && !m_step.splitPoints().isEmpty() && !m_processing;
}

// True when the step has split points of its own or descends from a cut.
bool VideoEditorPageState::canSave() const
{
    return !m_step.clips().isEmpty() || m_step.previousStep() != nullptr;
}

bool VideoEditorPageState::canUndo() const
{
    return isPlayerReady() && m_step.canUndo();
}

bool VideoEditorPageState::canRedo() const
{
    return isPlayerReady() && m_step.canRedo();
}

void VideoEditorPageState::selectClip(int clip)
{
    setStep(m_step.withSelection(clip));
    m_menuOpen = true;
    emit menuAnimation(true);
}

void VideoEditorPageState::unselect()
{
    setStep(m_step.unselect());
    m_menuOpen = false;
    emit menuAnimation(false);
}

// Pauses so the position stays put while it becomes a split point. The new step selects the clip
// ending there and drops any redo history.
void VideoEditorPageState::split()
{
    if (!canSplit()) {
        return;
    }
    m_scrollGroup->hold();
    m_player->pause();
    setStep(m_step.split(m_position.value()));
}

// A step with another file lies across a delete, so the player must be rebuilt for it. The
// returned task is not awaited.
void VideoEditorPageState::undo()
{
    if (!canUndo()) {
        return;
    }
    if (auto step = m_step.undo()) {
        if (step->file() != m_step.file()) {
            initController(std::move(*step));
        } else {
            setStep(std::move(*step));
        }
    }
}

void VideoEditorPageState::redo()
{
    if (!canRedo()) {
        return;
    }
    if (auto step = m_step.redo()) {
        if (step->file() != m_step.file()) {
            initController(std::move(*step));
        } else {
            setStep(std::move(*step));
        }
    }
}

void VideoEditorPageState::togglePlay()
{
    if (!isPlayerReady()) {
        return;
    }
    if (m_player->isPlaying()) {
        m_player->pause();
    } else {
        m_player->play();
    }
}

// pop closes at once for a result without an error.
void VideoEditorPageState::save()
{
    VideoEditorResult result;
    result.file = m_step.file();
    pop(result);
}

void VideoEditorPageState::cancel()
{
    pop(std::nullopt);
}

// Cuts the selected clip out into a new file, then makes a step for that file whose previous step
// is the current one.
QCoro::Task<> VideoEditorPageState::deleteSelectedClip()
{
    if (!canDelete() || !isPlayerReady()) {
        co_return;
    }
    QPointer<VideoEditorPageState> self(this);
    m_player->pause();
    const bool enough = co_await checkDiskSpaceIsEnough(m_step.file());
    if (!self || m_closed) {
        co_return;
    }
    if (!enough) {
        co_await showDiskSpaceError();
        co_return;
    }

    // canDelete turns false until the cut returns.
    m_processing = true;
    emit changed();
    auto* processor = m_deps.processor;
    auto* dialogs = m_deps.dialogs;
    dialogs->setProcessedFrames(0);
    // The lambda holds the two pointers, not this.
    dialogs->showProcessing([processor, dialogs] {
        processor->cancel();
        dialogs->dismissProcessing();
    });

    // This copy lets the cut and the new step use the selection and points from when the cut
    // began, even if m_step changes during the await.
    const VideoEntity step = m_step;
    const int s = *step.selectIndex();
    const auto& points = step.splitPoints();
    const int n = int(points.size());
    const Duration videoDuration = m_player->duration();
    const auto progress = [self, dialogs](int frame) {
        if (self) {
            dialogs->setProcessedFrames(frame);
        }
    };
    MediaResult out;
    // Clip s lies between points s-1 and s. With points [2s, 5s], s = 1 calls middleCut with 5s
    // and 2s, s = 0 calls edgeCut with true and 2s, and s = 2 calls it with false and 5s.
    // canDelete guarantees at least one point.
    if (s > 0 && s < n) {
        out = co_await processor->middleCut(
            progress, step.file(), inSecondsWithMilliseconds(points[s]), inSecondsWithMilliseconds(points[s - 1]));
    } else if (s <= 0) {
        out = co_await processor->edgeCut(true, progress, step.file(), inSecondsWithMilliseconds(points[0]));
    } else {
        out = co_await processor->edgeCut(false, progress, step.file(), inSecondsWithMilliseconds(points[n - 1]));
    }
    // Nothing is left to use the output, so a successful cut's file is removed.
    if (!self) {
        if (out.succeeded()) {
            QFile::remove(out.path);
        }
        co_return;
    }
    m_processing = false;
    dialogs->dismissProcessing();
    emit changed();
    if (m_closed) {
        if (out.succeeded()) {
            QFile::remove(out.path);
        }
        co_return;
    }
    // The old step stays as the previous step, so undo can return to the uncut file.
    if (out.succeeded()) {
        co_await initController(step.deleteClip(videoDuration, s, out.path));
        co_return;
    }
    // A user cancel keeps the editor open on the old step; any other failure closes it with the
    // error.
    if (*out.error != VideoEditorError::userCanceled) {
        VideoEditorResult result;
        result.error = out.error;
        co_await pop(result);
    }
}

// An error shows a message and then closes. Save, or leaving with nothing edited, closes at once;
// otherwise the user must confirm. m_popping and m_closed stop a second call from starting
// meanwhile.
QCoro::Task<> VideoEditorPageState::pop(std::optional<VideoEditorResult> result)
{
    if (m_closed || m_popping) {
        co_return;
    }
    QPointer<VideoEditorPageState> self(this);
    m_popping = true;
    if (m_player) {
        m_player->pause();
    }
    if (result && result->error) {
        const auto error = *result->error;
        // Leaving through a failure drops the editor's outputs just as Cancel does.
        m_deleteCurrentFileOnDispose = m_step.previousStep() != nullptr;
        co_await m_deps.dialogs->showMessage(errorTitle(errorCode(error)), getDescription(error),
            translate(QStringLiteral("editor__confirm")), std::nullopt);
        if (self) {
            closeWith(result);
        }
        co_return;
    }
    if (result || (m_step.clips().isEmpty() && m_step.previousStep() == nullptr)) {
        closeWith(result);
        co_return;
    }
    const bool yes = co_await m_deps.dialogs->showMessage(translate(QStringLiteral("editor__cancel_dialog_title")),
        translate(QStringLiteral("editor__cancel_dialog_message")), translate(QStringLiteral("editor__yes")),
        translate(QStringLiteral("editor__no")));
    if (!self) {
        co_return;
    }
    // After No the user stays, and a later Cancel asks again.
    m_popping = false;
    if (yes) {
        // A step with a previous step is the output of a cut, so its file is removed with the
        // other outputs. The original input has no previous step and is kept.
        m_deleteCurrentFileOnDispose = m_step.previousStep() != nullptr;
        closeWith(std::nullopt);
    }
}

// m_closed is set before the callback so that coroutines resuming later see the state as closed.
void VideoEditorPageState::closeWith(std::optional<VideoEditorResult> result)
{
    m_closed = true;
    m_popping = false;
    if (m_deps.close) {
        m_deps.close(std::move(result));
    }
}

// Leaving the application mid-processing cancels the cut and remembers it, so the user is told on
// return.
void VideoEditorPageState::didChangeAppLifecycleState(engine::AppLifecycleState state)
{
    if (state == engine::AppLifecycleState::paused) {
        if (m_deps.dialogs->isProcessingShown()) {
            m_canceledByPause = true;
            m_deps.processor->cancel();
            m_deps.dialogs->dismissProcessing();
        }
    } else if (state == engine::AppLifecycleState::resumed) {
        if (m_canceledByPause) {
            m_canceledByPause = false;
            m_deps.dialogs->showMessage(std::nullopt, translate(QStringLiteral("editor__previous_process_canceled")),
                translate(QStringLiteral("editor__confirm")), std::nullopt);
        }
    }
}

} // namespace vandrel::timeline_editor
