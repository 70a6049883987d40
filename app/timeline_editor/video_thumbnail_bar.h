#pragma once

#include "app/timeline_editor/scrolling_strip_view.h"

#include <QHash>
#include <QPixmap>

namespace vandrel::timeline_editor {

class ThumbnailStripState;

// The thumbnail strip: 64 px cells of thumbnails (a placeholder until made), the selected clip in a
// blue frame, the other split points as narrow cuts. A tap selects the clip under it.
class VideoThumbnailBar : public ScrollingStripView {
    Q_OBJECT
public:
    static constexpr int kHeight = 112;
    static constexpr int kTop = 32;

    VideoThumbnailBar(
        ScrollController* controller, TimelineSync* sync, ThumbnailStripState* state, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    double maxOffset() const override;
    void onTap(double timelineOffset, double y) override;

private:
    QPixmap thumbnail(const QString& path);
    void paintSplitMark(QPainter& painter, double x) const;

    ThumbnailStripState* m_state;
    QHash<QString, QPixmap> m_pixmaps;
};

} // namespace vandrel::timeline_editor
