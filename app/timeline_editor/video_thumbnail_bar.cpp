/*
 * Paints the thumbnail strip and turns taps on it into clip selections. Everything it shows comes
 * from ThumbnailStripState: the timeline geometry, the number of cells, each cell's thumbnail
 * path, and the current step's split points and selection. The widget repaints whenever that state
 * emits changed. Scroll position comes from the ScrollingStripView base, whose xOf maps a timeline
 * offset to a widget x. Taps arrive already as timeline offsets and are passed to TimelineSync as
 * a clip index.
 */
#include "app/timeline_editor/video_thumbnail_bar.h"

#include "app/timeline_editor/editor_theme.h"
#include "app/timeline_editor/thumbnail_strip_state.h"
#include "app/timeline_editor/timeline_sync.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vandrel::timeline_editor {

namespace {

constexpr double kCell = ThumbnailStripState::kCellWidth;
// Pictures start 4 px below the bar's top edge, so the rounded ends of a split mark (4 px above
// the pictures) and the selection frame (2 px above) still fall inside the bar.
constexpr double kImageTop = VideoThumbnailBar::kTop + 4;

} // namespace

VideoThumbnailBar::VideoThumbnailBar(
    ScrollController* controller, TimelineSync* sync, ThumbnailStripState* state, QWidget* parent)
    : ScrollingStripView(controller, sync, parent)
    , m_state(state)
{
    setFixedHeight(kHeight);
    setObjectName(QStringLiteral("video_thumbnail_bar"));
    // Named like the ruler, so that an assistive tool finds the band whose taps select a clip.
    setAccessibleName(objectName());
    // The qOverload picks the argument-less update, which repaints the whole widget.
    connect(state, &ThumbnailStripState::changed, this, qOverload<>(&QWidget::update));
}

double VideoThumbnailBar::maxOffset() const
{
    // The scroll range ends at the timeline's full width, where the video ends.
    return m_state->timeline().width();
}

QPixmap VideoThumbnailBar::thumbnail(const QString& path)
{
    // Each path is loaded from disk once and kept in m_pixmaps. A path that fails to load is kept
    // as a null pixmap and paints as the placeholder.
    auto it = m_pixmaps.find(path);
    if (it == m_pixmaps.end()) {
        QPixmap pixmap(path);
        if (!pixmap.isNull()) {
            // Expanding makes the shorter side 64 px: a 1920x1080 frame becomes about 114x64, and
            // paintEvent later draws only its top-left 64x64.
            pixmap = pixmap.scaled(int(kCell), int(kCell), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        }
        it = m_pixmaps.insert(path, pixmap);
    }
    return *it;
}

void VideoThumbnailBar::paintSplitMark(QPainter& painter, double x) const
{
    // A notch in the page's colour, widened at both ends, so it reads as a cut through the pictures.
    QPainterPath path;
    path.addRect(QRectF(x - 1, kImageTop, 2, kCell));
    path.addRoundedRect(QRectF(x - 5, kImageTop - 4, 10, 8), 4, 4);
    path.addRoundedRect(QRectF(x - 5, kImageTop + kCell - 4, 10, 8), 4, 4);
    // Without simplified the overlaps between the bar and its caps would fill as holes under the
    // default odd-even rule; simplified merges them into one outline.
    painter.fillPath(path.simplified(), theme::background());
}

void VideoThumbnailBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double width = m_state->timeline().width();
    // A zero or negative width means no video is laid out yet, so nothing is drawn.
    if (width <= 0) {
        return;
    }
    const double left = xOf(0);
    QPainterPath strip;
    strip.addRoundedRect(QRectF(left, kImageTop, width, kCell), 4, 4);
    painter.save();
    // Clipping to the rounded strip rounds its ends and cuts the last cell where the video ends,
    // since the width need not be a whole number of 64 px cells.
    painter.setClipPath(strip);
    for (int cell = 0; cell < m_state->thumbnailCount(); ++cell) {
        const double x = left + cell * kCell;
        // Cells lying wholly outside the widget are skipped.
        if (x > this->width() || x + kCell < 0) {
            continue;
        }
        const QRectF target(x, kImageTop, kCell, kCell);
        const auto path = m_state->thumbnailOfCell(cell);
        const QPixmap image = path ? thumbnail(*path) : QPixmap();
        if (image.isNull()) {
            painter.fillRect(target, theme::surface());
        } else {
            painter.drawPixmap(target.topLeft(), image, QRectF(0, 0, kCell, kCell));
        }
    }
    painter.restore();

    const auto& step = m_state->step();
    const auto& points = step.splitPoints();
    const auto selection = step.selectIndex();
    const auto& timeline = m_state->timeline();
    for (int i = 0; i < points.size(); ++i) {
        // The edges of clip s are points[s-1] and points[s]; the frame is drawn there instead of
        // marks. With points at 2 s and 5 s and selection 1, both marks are skipped; with
        // selection 0, only the first is.
        if (selection && (i == *selection || i == *selection - 1)) {
            continue;
        }
        paintSplitMark(painter, xOf(timeline.millisecondsToScrollOffset(wholeMilliseconds(points[i]))));
    }
    if (selection) {
        const int s = *selection;
        // The first clip starts at offset 0 and the last clip ends at the full width.
        const double start = s > 0 && s - 1 < points.size()
            ? timeline.millisecondsToScrollOffset(wholeMilliseconds(points[s - 1]))
            : 0;
        const double end
            = s < points.size() ? timeline.millisecondsToScrollOffset(wholeMilliseconds(points[s])) : width;
        QPen pen(theme::primary(), 4);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The 4 px pen is inset by 2 px so the stroke stays inside the clip's span. The max keeps
        // the width from going negative for a clip under 4 px wide.
        painter.drawRoundedRect(QRectF(xOf(start) + 2, kImageTop - 2, std::max(4.0, end - start) - 4, kCell + 4), 4, 4);
    }
}

void VideoThumbnailBar::onTap(double timelineOffset, double y)
{
    // Taps above or below the pictures, or outside the video's span, are ignored.
    if (y < kImageTop || y > kImageTop + kCell || timelineOffset < 0 || timelineOffset > maxOffset()) {
        return;
    }
    // An offset exactly at the end would index one cell past the last one, so it is capped.
    const int cell = std::min(int(timelineOffset / kCell), m_state->thumbnailCount() - 1);
    const int clip = m_state->thumbnailToSelectIndex(cell, timelineOffset - cell * kCell);
    if (sync() != nullptr) {
        sync()->onClipTap(clip);
    }
}

} // namespace vandrel::timeline_editor
