/*
 * Stacks the ruler over the thumbnail bar, each driven by its own controller from the sync, and
 * lays a playhead over them at the centre. Pinch gestures become the sync's scale start and
 * updates. A touch or mouse press reaching this widget reports a long press to the sync before the
 * base class handles the event.
 */
#include "app/timeline_editor/synchronized_video_timeline.h"

#include "app/timeline_editor/thumbnail_strip_state.h"
#include "app/timeline_editor/timeline_sync.h"
#include "app/timeline_editor/video_thumbnail_bar.h"
#include "app/timeline_editor/video_timeline_bar.h"

#include <QGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPinchGesture>
#include <QVBoxLayout>

namespace vandrel::timeline_editor {

namespace {

// The playhead starts this many pixels below the top of the widget.
constexpr int kPlayheadTop = 48;

class Playhead : public QWidget {
public:
    explicit Playhead(QWidget* parent)
        : QWidget(parent)
    {
        // Presses pass through the playhead to the strips beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 0x40));
        // A translucent shadow 4 pixels wide is drawn first, then the 2-pixel white line inside
        // it.
        painter.drawRoundedRect(QRectF(1, 1, 4, height() - 1), 2, 2);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(2, 0, 2, height()), 2, 2);
    }
};

} // namespace

SynchronizedVideoTimeline::SynchronizedVideoTimeline(TimelineSync* sync, ThumbnailStripState* strip, QWidget* parent)
    : QWidget(parent)
    , m_sync(sync)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(0);
    m_ruler = new VideoTimelineBar(sync->rulerController(), sync, strip->timelineNotifier(), this);
    m_strip = new VideoThumbnailBar(sync->stripController(), sync, strip, this);
    column->addWidget(m_ruler);
    column->addWidget(m_strip);
    m_playhead = new Playhead(this);
    // Pinch gesture events arrive only after this grab.
    grabGesture(Qt::PinchGesture);
}

bool SynchronizedVideoTimeline::event(QEvent* event)
{
    if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            if (pinch->state() == Qt::GestureStarted) {
                m_sync->onScaleStart();
            }
            // totalScaleFactor counts from the start of the pinch, so each update passes the whole
            // zoom since onScaleStart.
            m_sync->onScaleUpdate(pinch->totalScaleFactor());
            return true;
        }
    }
    if (event->type() == QEvent::TouchBegin || event->type() == QEvent::MouseButtonPress) {
        // A long press down stops playback like a drag would.
        m_sync->onLongPressDown();
    }
    return QWidget::event(event);
}

void SynchronizedVideoTimeline::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Centred: with width 400 the 6-wide widget starts at x 198, and its white line covers
    // 200..202.
    m_playhead->setGeometry(width() / 2 - 2, kPlayheadTop, 6, height() - kPlayheadTop);
    // Keeps the playhead painted above the ruler and the strip.
    m_playhead->raise();
}

} // namespace vandrel::timeline_editor
