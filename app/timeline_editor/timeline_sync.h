#pragma once

#include "app/services/utility/value_notifier.h"
#include "app/timeline_editor/debouncer.h"
#include "app/timeline_editor/editor_duration.h"
#include "app/timeline_editor/editor_player.h"
#include "app/timeline_editor/timeline_zoom.h"
#include "app/timeline_editor/video_timeline.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>
#include <utility>

namespace vandrel::timeline_editor {

class LinkedScrollControllerGroup;
class ScrollController;
class VideoEntity;

// Keeps the player, the shown position and the two timeline strips in step: playback scrolls the
// strips (from a 30 ms timer, by jumping), a user scroll seeks the player, zooming keeps the
// playhead on its time, and the playhead leaving the selected clip unselects it.
class TimelineSync : public QObject {
    Q_OBJECT
public:
    struct Inputs {
        services::ValueNotifier<VideoTimeline>* timeline = nullptr;
        LinkedScrollControllerGroup* scrollGroup = nullptr;
        services::ValueNotifier<Duration>* position = nullptr;
        // The page's current step, read at the moment it is needed.
        std::function<const VideoEntity&()> step;
        std::function<void(int clip)> select;
        std::function<void()> unselect;
    };

    explicit TimelineSync(Inputs inputs, QObject* parent = nullptr);
    ~TimelineSync() override;

    ScrollController* rulerController() const { return m_ruler; }
    ScrollController* stripController() const { return m_strip; }

    // The page's player; none once the page's route has ended.
    void setPlayer(EditorPlayer* player);
    EditorPlayer* player() const { return m_player; }

    // From the strips.
    void onUserScrollStart(ScrollController* strip);
    void onScrollUpdate(ScrollController* strip);
    void onScrollEnd(ScrollController* strip);
    void onWheelScroll();
    void onLongPressDown();
    void onClipTap(int clip);

    // Pinch zoom on the timeline.
    void onScaleStart();
    void onScaleUpdate(double scale);

    // (start, end) of a clip of the current step.
    std::pair<Duration, Duration> selectIndexToDuration(int clip) const;

    bool isUserScrolling() const { return m_scrollingStrip != nullptr; }
    bool isPositionTimerActive() const { return m_positionTimer.isActive(); }

    static constexpr int kPositionIntervalMs = 30;
    static constexpr int kWheelQuietMs = 100;

private:
    void onTimelineChanged();
    void onPlayerValueChanged();
    std::optional<Duration> updatePosition();
    void checkPosition(std::optional<Duration> position);
    Duration positionOfStrip(ScrollController* strip) const;
    QCoro::Task<> finishScroll(Duration position);

    Inputs m_inputs;
    ScrollController* m_ruler = nullptr;
    ScrollController* m_strip = nullptr;
    QPointer<EditorPlayer> m_player;
    QMetaObject::Connection m_playerConnection;
    ScrollController* m_scrollingStrip = nullptr;
    bool m_wheelScrolling = false;
    QTimer m_positionTimer;
    std::optional<bool> m_lastPlaying;
    std::optional<VideoTimeline> m_lastTimeline;
    services::ValueNotifier<VideoTimeline>::ListenerId m_timelineListener = 0;
    TimelineZoom m_zoom;
    Debouncer m_debouncer { kWheelQuietMs };
};

} // namespace vandrel::timeline_editor
