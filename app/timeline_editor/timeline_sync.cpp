/*
 * Keeps a player, a shared position holder, a timeline holder and a linked group of scroll
 * controllers following one another. The constructor takes two controllers from the group (ruler
 * and strip), listens to timeline changes and aligns the scroll once. While the player plays, a 30
 * ms timer copies the player's position into the position holder and jumps the group to it. When a
 * user drags or wheels a strip, the strip's offset becomes the position and the player seeks
 * there. m_scrollingStrip marks the strip the user is driving, and each new position is checked
 * against the selected clip, which is unselected once the position leaves it.
 */
#include "app/timeline_editor/timeline_sync.h"

#include "app/timeline_editor/editor_player.h"
#include "app/timeline_editor/linked_scroll_controller_group.h"
#include "app/timeline_editor/scroll_controller.h"
#include "app/timeline_editor/video_entity.h"

namespace vandrel::timeline_editor {

TimelineSync::TimelineSync(Inputs inputs, QObject* parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
{
    // Both controllers come from the same linked group, so the ruler and the thumbnail strip
    // scroll together; this object deletes them in its destructor.
    m_ruler = m_inputs.scrollGroup->addAndGet();
    m_strip = m_inputs.scrollGroup->addAndGet();
    m_positionTimer.setInterval(kPositionIntervalMs);
    // Each tick moves the position holder and the strips to the player's time, then unselects the
    // clip if playback has left it.
    connect(&m_positionTimer, &QTimer::timeout, this, [this] { checkPosition(updatePosition()); });
    m_timelineListener = m_inputs.timeline->addListener([this] { onTimelineChanged(); });
    // m_lastTimeline is still empty here, so the geometry counts as changed and the strips start
    // at the current position's offset.
    onTimelineChanged();
}

TimelineSync::~TimelineSync()
{
    // The timeline holder may already be disposed during teardown, and then no listener is
    // removed.
    if (!m_inputs.timeline->isDisposed()) {
        m_inputs.timeline->removeListener(m_timelineListener);
    }
    delete m_ruler;
    delete m_strip;
}

void TimelineSync::setPlayer(EditorPlayer* player)
{
    if (player == m_player) {
        return;
    }
    // The old connection goes first so a replaced player no longer drives the strips;
    // m_lastPlaying is reset so the next value change counts as a fresh play or pause edge.
    disconnect(m_playerConnection);
    m_player = player;
    m_lastPlaying.reset();
    m_positionTimer.stop();
    if (player != nullptr) {
        m_playerConnection = connect(player, &EditorPlayer::valueChanged, this, [this] { onPlayerValueChanged(); });
    }
}

void TimelineSync::onTimelineChanged()
{
    const auto& timeline = m_inputs.timeline->value();
    const bool sameGeometry = m_lastTimeline && m_lastTimeline->itemExtent == timeline.itemExtent
        && m_lastTimeline->zoomIndex == timeline.zoomIndex;
    // Only a new item extent or zoom level moves the scroll: the same millisecond position maps to
    // a new offset, so the group jumps there and the playhead keeps its time. Other timeline
    // changes leave the scroll where it is.
    if (!sameGeometry) {
        m_inputs.scrollGroup->jumpTo(
            timeline.millisecondsToScrollOffset(wholeMilliseconds(m_inputs.position->value())));
    }
    m_lastTimeline = timeline;
}

void TimelineSync::onPlayerValueChanged()
{
    if (m_player == nullptr || !m_player->isInitialized()) {
        return;
    }
    const bool playing = m_player->isPlaying();
    // Edges are found by comparing with m_lastPlaying, which is empty after setPlayer, so the
    // first value is an edge either way. Starting play starts the timer if needed and calls hold
    // on the group.
    if (playing && m_lastPlaying != true) {
        if (!m_positionTimer.isActive()) {
            m_positionTimer.start();
        }
        m_inputs.scrollGroup->hold();
    } else if (!playing && m_lastPlaying != false) {
        m_positionTimer.stop();
    } else if (!playing && m_scrollingStrip == nullptr) {
        updatePosition();
    }
    m_lastPlaying = playing;
}

std::optional<Duration> TimelineSync::updatePosition()
{
    if (m_player == nullptr) {
        return std::nullopt;
    }
    // A completed player reports its duration, so the playhead rests at the very end.
    const Duration position = m_player->isCompleted() ? m_player->duration() : m_player->position();
    m_inputs.position->setValue(position);
    m_inputs.scrollGroup->jumpTo(m_inputs.timeline->value().millisecondsToScrollOffset(wholeMilliseconds(position)));
    return position;
}

void TimelineSync::checkPosition(std::optional<Duration> position)
{
    if (!position) {
        return;
    }
    const auto selection = m_inputs.step().selectIndex();
    if (!selection) {
        return;
    }
    const auto [start, end] = selectIndexToDuration(*selection);
    // The bounds are inclusive: a position exactly on a split point belongs to both neighbouring
    // clips and does not unselect.
    if (*position < start || *position > end) {
        m_inputs.unselect();
    }
}

// Example with split points [2 s, 5 s], so n = 2: clip 0 gives (0, 2 s), clip 1 gives (2 s, 5 s),
// clip 2 or higher gives (5 s, video duration). With no points the one clip spans the whole video,
// and a negative clip counts as clip 0. The player's duration is used over the timeline's whenever
// a player is set.
std::pair<Duration, Duration> TimelineSync::selectIndexToDuration(int clip) const
{
    const auto& points = m_inputs.step().splitPoints();
    const Duration videoDuration
        = m_player != nullptr ? m_player->duration() : m_inputs.timeline->value().videoDuration;
    const int n = int(points.size());
    if (n == 0) {
        return { Duration {}, videoDuration };
    }
    if (clip <= 0) {
        return { Duration {}, points[0] };
    }
    if (clip < n) {
        return { points[clip - 1], points[clip] };
    }
    return { points[n - 1], videoDuration };
}

Duration TimelineSync::positionOfStrip(ScrollController* strip) const
{
    return fromMilliseconds(m_inputs.timeline->value().scrollOffsetToMilliseconds(strip->offset()));
}

void TimelineSync::onUserScrollStart(ScrollController* strip)
{
    m_scrollingStrip = strip;
    if (m_player != nullptr) {
        m_player->pause();
    }
}

void TimelineSync::onScrollUpdate(ScrollController* strip)
{
    // Updates from any strip other than the dragged one are ignored, unless a wheel scroll is in
    // progress. A wheel scroll has no user-start call, so the first strip that updates becomes the
    // scrolling strip.
    if (strip != m_scrollingStrip && !m_wheelScrolling) {
        return;
    }
    if (m_scrollingStrip == nullptr) {
        m_scrollingStrip = strip;
    }
    const auto position = positionOfStrip(strip);
    if (m_player != nullptr) {
        m_player->seekTo(position);
    }
    m_inputs.position->setValue(position);
    checkPosition(position);
}

void TimelineSync::onScrollEnd(ScrollController* strip)
{
    if (strip != m_scrollingStrip) {
        return;
    }
    const auto position = positionOfStrip(strip);
    // finishScroll is started but not awaited. It seeks and only then clears m_scrollingStrip, so
    // the strip stays marked as user-scrolled until the seek completes (at once when there is no
    // player).
    finishScroll(position);
    m_inputs.position->setValue(position);
    checkPosition(position);
}

QCoro::Task<> TimelineSync::finishScroll(Duration position)
{
    // The object may be destroyed while the seek is awaited; the guard keeps the code below from
    // touching it then.
    QPointer<TimelineSync> self(this);
    if (m_player != nullptr) {
        co_await m_player->seekTo(position);
    }
    if (!self) {
        co_return;
    }
    // After a wheel scroll the flags are cleared through the debouncer, which is built with
    // kWheelQuietMs; a drag clears at once.
    if (m_wheelScrolling) {
        m_debouncer.run([this] {
            m_scrollingStrip = nullptr;
            m_wheelScrolling = false;
        });
    } else {
        m_scrollingStrip = nullptr;
    }
}

void TimelineSync::onWheelScroll()
{
    m_wheelScrolling = true;
    if (m_player != nullptr) {
        m_player->pause();
    }
}

void TimelineSync::onLongPressDown()
{
    if (m_player != nullptr) {
        m_player->pause();
    }
}

void TimelineSync::onClipTap(int clip)
{
    if (m_player == nullptr) {
        return;
    }
    const auto [start, end] = selectIndexToDuration(clip);
    const auto current = m_inputs.position->value();
    // A tap moves the playhead into the clip only when it lies outside: before the clip it goes to
    // the start, after it to the end, and inside it stays. The clip is selected in every case.
    if (current < start) {
        m_player->seekTo(start);
    } else if (current > end) {
        m_player->seekTo(end);
    }
    m_inputs.select(clip);
}

void TimelineSync::onScaleStart()
{
    m_zoom.onScaleStart(m_inputs.timeline->value());
}

void TimelineSync::onScaleUpdate(double scale)
{
    // The pinch's base is captured at its start. An update publishes a timeline only when
    // TimelineZoom returns one, and onTimelineChanged then jumps the scroll so the playhead keeps
    // its time.
    if (const auto next = m_zoom.onScaleUpdate(m_inputs.timeline->value(), scale)) {
        m_inputs.timeline->setValue(*next);
    }
}

} // namespace vandrel::timeline_editor
