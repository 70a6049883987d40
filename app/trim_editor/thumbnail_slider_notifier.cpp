/*
 * Holds the slider's state and changes it only through update. update edits a copy and replaces
 * the state, emitting stateChanged, only when the copy differs, so setting a value the state
 * already has emits nothing. checkIsSelectionValid compares the handles with the current mode's
 * starting selection and the selected times with kMinimumLengthMs, then reports the result to the
 * editor notifier.
 */
#include "app/trim_editor/thumbnail_slider_notifier.h"

#include "app/trim_editor/trim_images.h"
#include "app/trim_editor/video_editor_notifier.h"

namespace vandrel::trim_editor {

ThumbnailSliderNotifier::ThumbnailSliderNotifier(VideoEditorNotifier* editor, QObject* parent)
    : QObject(parent)
    , m_editor(editor)
{
}

void ThumbnailSliderNotifier::update(const std::function<void(ThumbnailSliderState&)>& change)
{
    ThumbnailSliderState next = m_state;
    change(next);
    // The comparison covers the four images as well, so redrawing identical pictures emits
    // nothing.
    if (next == m_state) {
        return;
    }
    m_state = std::move(next);
    emit stateChanged();
}

void ThumbnailSliderNotifier::setSelectedLeftPosition(double x)
{
    update([&](ThumbnailSliderState& s) { s.selectedLeftPosition = x; });
}

void ThumbnailSliderNotifier::setSelectedRightPosition(double x)
{
    update([&](ThumbnailSliderState& s) { s.selectedRightPosition = x; });
}

void ThumbnailSliderNotifier::setLeftAndRightPosition(double left, double right)
{
    update([&](ThumbnailSliderState& s) {
        s.selectedLeftPosition = left;
        s.selectedRightPosition = right;
    });
}

void ThumbnailSliderNotifier::setThumbnailScrollViewContentWidth(double width)
{
    update([&](ThumbnailSliderState& s) { s.thumbnailScrollViewContentWidth = width; });
}

void ThumbnailSliderNotifier::loadPainterImages()
{
    // All four pictures are set in one update, so listeners see one stateChanged instead of four.
    update([](ThumbnailSliderState& s) {
        s.coverImage = TrimImages::clipCover(QSize(58, 50));
        s.leftArrowImage = TrimImages::whiteArrow(QSize(58, 50), Qt::LeftArrow);
        s.rightArrowImage = TrimImages::whiteArrow(QSize(50, 50), Qt::RightArrow);
        s.indicatorImage = TrimImages::indicator(QSize(58, 50));
    });
}

void ThumbnailSliderNotifier::checkIsSelectionValid()
{
    if (!m_editor) {
        return;
    }
    const auto& editor = m_editor->state();
    const double left = m_state.selectedLeftPosition;
    const double right = m_state.selectedRightPosition;
    const double width = m_state.thumbnailScrollViewContentWidth;
    const auto selected = editor.selectedRightDuration - editor.selectedLeftDuration;
    if (editor.mode == EditorMode::trim) {
        // In trim mode, reset is possible unless the whole strip is still selected. Trim also
        // needs the selection to keep at least 3000 ms: 1000..3500 ms keeps 2500 ms and cannot be
        // trimmed.
        const bool canCancel = !(left == 0 && right == width);
        m_editor->setCanTrim(canCancel, canCancel && wholeMilliseconds(selected) >= kMinimumLengthMs);
    } else {
        const auto remaining = editor.videoDuration - selected;
        // In erase mode, what must reach the minimum is the video left after the removal: erasing
        // 4000 ms of a 6000 ms video leaves 2000 ms and is refused.
        const bool canCancel = !(left == width / 2 - 1 && right == width / 2 + 1);
        m_editor->setCanErase(canCancel, canCancel && wholeMilliseconds(remaining) >= kMinimumLengthMs);
    }
}

} // namespace vandrel::trim_editor
