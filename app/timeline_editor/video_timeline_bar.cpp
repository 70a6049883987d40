/*
 * Paints the time ruler from a shared ValueNotifier of VideoTimeline and repaints on every change
 * to it, such as a zoom step. The constructor registers the listener. The destructor removes it
 * only while the notifier is not yet disposed.
 */
#include "app/timeline_editor/video_timeline_bar.h"

#include <QPainter>

#include <cmath>

namespace vandrel::timeline_editor {

VideoTimelineBar::VideoTimelineBar(
    ScrollController* controller, TimelineSync* sync, services::ValueNotifier<VideoTimeline>& timeline, QWidget* parent)
    : ScrollingStripView(controller, sync, parent)
    , m_timeline(timeline)
{
    setFixedHeight(kHeight);
    setAccessibleName(QStringLiteral("video_timeline_bar"));
    m_listener = m_timeline.addListener([this] { update(); });
}

VideoTimelineBar::~VideoTimelineBar()
{
    if (!m_timeline.isDisposed()) {
        m_timeline.removeListener(m_listener);
    }
}

double VideoTimelineBar::maxOffset() const
{
    return m_timeline.value().width();
}

void VideoTimelineBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const auto& timeline = m_timeline.value();
    // A zero duration means no video is loaded, so the ruler stays empty.
    if (timeline.videoDuration == Duration {}) {
        return;
    }
    QFont font = painter.font();
    font.setPointSizeF(8);
    painter.setFont(font);
    const QColor tick(255, 255, 255, 0x99);
    const qint64 count = timeline.itemCount();
    // Only visible items are drawn, with a 40 px margin on each side, so a 60 px label centred on
    // a tick just off screen still shows. With itemExtent 48 and xOf(0) at -480, the first item
    // drawn is floor(440 / 48) = 9.
    const qint64 first = std::max<qint64>(0, qint64(std::floor((-xOf(0) - 40) / timeline.itemExtent)));
    const qint64 last = std::min<qint64>(count - 1, qint64(std::ceil((width() - xOf(0) + 40) / timeline.itemExtent)));
    for (qint64 i = first; i <= last; ++i) {
        // Rounding to whole pixels keeps the 1 px ticks sharp.
        const double x = std::round(xOf(double(i) * timeline.itemExtent));
        // Only even items carry a label and the taller tick.
        const bool labelled = i % 2 == 0;
        painter.setPen(tick);
        painter.drawLine(QPointF(x, 2), QPointF(x, 2 + (labelled ? 12 : 6)));
        if (labelled) {
            painter.setPen(Qt::white);
            const auto label = VideoTimeline::rulerLabel(i, timeline.framesPerItem());
            painter.drawText(QRectF(x - 30, 15, 60, 14), Qt::AlignHCenter | Qt::AlignTop, label);
        }
    }
}

} // namespace vandrel::timeline_editor
