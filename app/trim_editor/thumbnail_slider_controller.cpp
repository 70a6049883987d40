/*
 * Turns pointer gestures on the strip into handle positions, an indicator fraction and a scroll
 * offset, and pushes each result to both notifiers: the slider notifier keeps the handles in strip
 * pixels and the editor notifier keeps the matching video times. The constructor's connections
 * copy the handles and the playhead back whenever either notifier changes. A drag runs dragStart,
 * which decides from the press point what moves, then dragUpdate for each pointer step, then
 * dragEnd, which pauses the player and has the selection re-checked. While the notifier's content
 * width is 0, the duration and indicator updates do nothing, so setUp must come first.
 */
#include "app/trim_editor/thumbnail_slider_controller.h"

#include "app/trim_editor/thumbnail_slider_notifier.h"
#include "app/trim_editor/video_editor_notifier.h"
#include "app/trim_editor/video_player.h"

#include <algorithm>
#include <cmath>

namespace vandrel::trim_editor {

namespace {

// Maps a strip position to video time by proportion and truncates it to whole milliseconds: x 150
// on a width of 600 for a 20000 ms video gives 150 / 600 * 20000 = 5000 ms. A zero or negative
// width gives 0 instead of a division.
Duration durationAt(double x, double width, Duration videoDuration)
{
    if (width <= 0) {
        return Duration { 0 };
    }
    return fromMilliseconds(static_cast<qint64>(std::trunc(x / width * double(wholeMilliseconds(videoDuration)))));
}

} // namespace

ThumbnailSliderController::ThumbnailSliderController(
    VideoEditorNotifier* editor, ThumbnailSliderNotifier* slider, QObject* parent)
    : QObject(parent)
    , m_editor(editor)
    , m_slider(slider)
{
    // The local handles follow the notifier, whoever changed it (the page's reset).
    connect(slider, &ThumbnailSliderNotifier::stateChanged, this, [this] {
        // This also runs after the controller's own writes, which leave the copies unchanged. It
        // emits changed on every slider change, image loads included.
        m_left = m_slider->state().selectedLeftPosition;
        m_right = m_slider->state().selectedRightPosition;
        emit changed();
    });
    connect(editor, &VideoEditorNotifier::stateChanged, this, [this] {
        const auto& s = m_editor->state();
        const qint64 total = wholeMilliseconds(s.videoDuration);
        // The fraction of the video played: 5000 of 20000 ms gives 0.25, and a zero duration pins
        // it to 0. Editor changes that leave the fraction alone do not emit.
        const double next = total > 0 ? double(wholeMilliseconds(s.currentVideoDuration)) / double(total) : 0.0;
        if (next != m_indicator) {
            m_indicator = next;
            emit changed();
        }
    });
}

void ThumbnailSliderController::setPlayer(VideoPlayer* player)
{
    m_player = player;
}

double ThumbnailSliderController::width() const
{
    return m_slider ? m_slider->state().thumbnailScrollViewContentWidth : 0;
}

void ThumbnailSliderController::setUp(double contentWidth)
{
    // Runs at most once. Calls made before both notifiers exist do nothing and leave m_setUp
    // false, so a later call can still succeed.
    if (m_setUp || !m_slider || !m_editor) {
        return;
    }
    m_setUp = true;
    m_slider->setThumbnailScrollViewContentWidth(contentWidth);
    m_slider->setLeftAndRightPosition(0, contentWidth);
    m_left = 0;
    m_right = contentWidth;
    const Duration video = m_editor->state().videoDuration;
    // The whole strip is selected, so the left time is 0 and the right time is the video's length
    // truncated to whole milliseconds.
    m_editor->setSelectedLeftDuration(durationAt(0, contentWidth, video));
    m_editor->setSelectedRightDuration(durationAt(contentWidth, contentWidth, video));
    m_slider->loadPainterImages();
}

void ThumbnailSliderController::dragStart(double localX)
{
    const double p = stripPosition(localX);
    const double indicatorX = m_indicator * width();
    // The left handle's zone reaches 40 px outward and 4 px inward of L, and the right handle's
    // zone mirrors it at R. Handles are tested before the indicator, so a press near both moves
    // the handle. With L = 0, a press at strip position -10 grabs the left handle.
    if (m_left - 40 < p && p <= m_left + 4) {
        m_dragType = ThumbnailSliderDragType::leftBar;
    } else if (m_right - 4 < p && p <= m_right + 40) {
        m_dragType = ThumbnailSliderDragType::rightBar;
    } else if (indicatorX - 20 < p && p < indicatorX + 20) {
        m_dragType = ThumbnailSliderDragType::indicator;
    } else {
        m_dragType = ThumbnailSliderDragType::outside;
    }
}

void ThumbnailSliderController::dragUpdate(double dx)
{
    if (!m_slider || !m_editor) {
        return;
    }
    switch (m_dragType) {
    case ThumbnailSliderDragType::leftBar:
        // A step that would take L below 0, past R, or within kMinimumGap of R is dropped whole,
        // not clamped. The duration update below runs either way.
        if (m_left + dx >= 0 && m_left + dx <= m_right && m_right - (m_left + dx) > kMinimumGap) {
            m_left += dx;
            m_slider->setSelectedLeftPosition(m_left);
        }
        updateLeftBarDuration();
        break;
    case ThumbnailSliderDragType::rightBar:
        // Here a gap of exactly kMinimumGap is still allowed.
        if (m_right + dx <= width() && m_right + dx >= m_left && (m_right + dx) - m_left >= kMinimumGap) {
            m_right += dx;
            m_slider->setSelectedRightPosition(m_right);
        }
        updateRightBarDuration();
        break;
    case ThumbnailSliderDragType::indicator:
        // The indicator moves in pixels from its current place; moveIndicator ignores any result
        // outside the selection.
        moveIndicator(m_indicator * width() + dx);
        break;
    case ThumbnailSliderDragType::outside:
        // Scrolling runs against the pointer. A step that would reach 0 or m_maxScroll is dropped,
        // so with the default limit of 0 the strip never scrolls.
        if (const double next = m_scrollOffset - dx; next > 0 && next < m_maxScroll) {
            m_scrollOffset = next;
        }
        break;
    }
    emit changed();
}

void ThumbnailSliderController::dragEnd()
{
    if (!m_slider) {
        return;
    }
    if (m_player) {
        m_player->pause();
    }
    // The final handle time is written again before the check, because checkIsSelectionValid reads
    // the editor's durations.
    if (m_dragType == ThumbnailSliderDragType::rightBar) {
        updateRightBarDuration();
    } else if (m_dragType == ThumbnailSliderDragType::leftBar) {
        updateLeftBarDuration();
    }
    m_slider->checkIsSelectionValid();
}

void ThumbnailSliderController::tap(double localX)
{
    moveIndicator(stripPosition(localX));
}

void ThumbnailSliderController::seekToFraction(double fraction)
{
    if (m_player && m_editor) {
        // Seeks to the truncated millisecond: 0.25 of 20000 ms is 5000 ms. Without a player or an
        // editor nothing happens.
        m_player->seekTo(fromMilliseconds(
            static_cast<qint64>(std::trunc(double(wholeMilliseconds(m_editor->state().videoDuration)) * fraction))));
    }
}

void ThumbnailSliderController::updateLeftBarDuration()
{
    const double w = width();
    if (w <= 0) {
        return;
    }
    // The playhead follows the left handle: the indicator, the player and the current time all go
    // to L / W.
    const double f = m_left / w;
    m_indicator = f;
    seekToFraction(f);
    m_editor->setCurrentVideoDurationByPercentage(f);
    m_slider->setSelectedLeftPosition(m_left);
    m_editor->setSelectedLeftDuration(durationAt(m_left, w, m_editor->state().videoDuration));
}

void ThumbnailSliderController::updateRightBarDuration()
{
    const double w = width();
    if (w <= 0) {
        return;
    }
    // The playhead is pulled back only when it lies past R less kMinimumGap. With R 300 on W 600,
    // f = 298 / 600 ≈ 0.497: an indicator at 0.6 moves back to it, and one at 0.3 stays.
    const double f = (m_right - kMinimumGap) / w;
    if (m_indicator > f) {
        m_indicator = f;
        seekToFraction(f);
        m_editor->setCurrentVideoDurationByPercentage(f);
    }
    m_slider->setSelectedRightPosition(m_right);
    m_editor->setSelectedRightDuration(durationAt(m_right, w, m_editor->state().videoDuration));
}

void ThumbnailSliderController::moveIndicator(double position)
{
    const double w = width();
    // A position more than 1.2 px left of L, or anywhere right of R, is ignored, so a tap outside
    // the selection leaves the playhead where it is.
    if (w <= 0 || !m_editor || position < m_left - 1.2 || position > m_right) {
        return;
    }
    const double f = std::clamp(position / w, 0.0, 1.0);
    m_indicator = f;
    m_editor->setCurrentVideoDurationByPercentage(f);
    if (m_player) {
        m_player->pause();
        m_player->seekTo(Duration(static_cast<qint64>(double(m_editor->state().videoDuration.count()) * f)));
    }
    emit changed();
}

} // namespace vandrel::trim_editor
