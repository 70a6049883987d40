#pragma once

#include "app/trim_editor/thumbnail_slider_drag_type.h"

#include <QObject>
#include <QPointer>

namespace vandrel::trim_editor {

class ThumbnailSliderNotifier;
class VideoEditorNotifier;
class VideoPlayer;

// The slider's gestures and its view state: the handles' positions L and R, the indicator's
// fraction I and the running drag. Positions are in strip coordinates, 0 at the left edge of the
// first thumbnail and W at the right edge of the last; the gesture layer adds kSideSpace on
// each side, so a pointer at local x is at strip position x - kSideSpace + scroll offset.
class ThumbnailSliderController : public QObject {
    Q_OBJECT
public:
    static constexpr double kSideSpace = 32;
    static constexpr double kThumbnailHeight = 52;
    static constexpr double kTouchExtraHeight = 16;
    static constexpr double kMinimumGap = 2;

    ThumbnailSliderController(VideoEditorNotifier* editor, ThumbnailSliderNotifier* slider, QObject* parent = nullptr);

    // The player the preview follows; it changes with every loaded video.
    void setPlayer(VideoPlayer* player);
    // Once, after the first layout: the whole strip selected.
    void setUp(double contentWidth);
    bool isSetUp() const { return m_setUp; }

    void dragStart(double localX);
    void dragUpdate(double dx);
    void dragEnd();
    void tap(double localX);

    ThumbnailSliderDragType dragType() const { return m_dragType; }
    double left() const { return m_left; }
    double right() const { return m_right; }
    double indicator() const { return m_indicator; }
    double scrollOffset() const { return m_scrollOffset; }
    void setScrollLimit(double maximum) { m_maxScroll = maximum; }

signals:
    void changed();

private:
    double width() const;
    double stripPosition(double localX) const { return localX - kSideSpace + m_scrollOffset; }
    // Whole milliseconds of the video at strip position x.
    void updateLeftBarDuration();
    void updateRightBarDuration();
    void moveIndicator(double position);
    void seekToFraction(double fraction);

    QPointer<VideoEditorNotifier> m_editor;
    QPointer<ThumbnailSliderNotifier> m_slider;
    QPointer<VideoPlayer> m_player;
    ThumbnailSliderDragType m_dragType = ThumbnailSliderDragType::leftBar;
    double m_left = 0;
    double m_right = 0;
    double m_indicator = 0;
    double m_scrollOffset = 0;
    double m_maxScroll = 0;
    bool m_setUp = false;
};

} // namespace vandrel::trim_editor
