#pragma once

#include "app/timeline_editor/timeline_sync.h"

#include <QPointer>
#include <QWidget>

namespace vandrel::timeline_editor {

class ScrollController;

// A band of the timeline that scrolls horizontally by dragging (any pointer) or the wheel, with
// timeline offset `offset()` under the middle of the view. Ctrl with the wheel zooms.
class ScrollingStripView : public QWidget {
    Q_OBJECT
public:
    ScrollingStripView(ScrollController* controller, TimelineSync* sync, QWidget* parent = nullptr);

    ScrollController* controller() const { return m_controller; }
    // The widget x of a timeline offset.
    double xOf(double timelineOffset) const;

protected:
    // A press and release without a drag, at a timeline offset.
    virtual void onTap(double timelineOffset, double y)
    {
        Q_UNUSED(timelineOffset)
        Q_UNUSED(y)
    }
    // The widest offset the view scrolls to.
    virtual double maxOffset() const = 0;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

    TimelineSync* sync() const { return m_sync; }

private:
    ScrollController* m_controller;
    QPointer<TimelineSync> m_sync;
    double m_pressX = 0;
    double m_pressOffset = 0;
    bool m_pressed = false;
    bool m_dragging = false;
};

} // namespace vandrel::timeline_editor
