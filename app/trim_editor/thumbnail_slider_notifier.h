#pragma once

#include "app/trim_editor/thumbnail_slider_state.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace vandrel::trim_editor {

class VideoEditorNotifier;

// Owns the slider's state and decides from the editor's selection whether it can be trimmed,
// erased or reset.
class ThumbnailSliderNotifier : public QObject {
    Q_OBJECT
public:
    // Both mode's starting selections: the whole strip for trim, 2 px in the middle for erase.
    static constexpr qint64 kMinimumLengthMs = 3000;

    explicit ThumbnailSliderNotifier(VideoEditorNotifier* editor, QObject* parent = nullptr);

    const ThumbnailSliderState& state() const { return m_state; }

    void setSelectedLeftPosition(double x);
    void setSelectedRightPosition(double x);
    void setLeftAndRightPosition(double left, double right);
    void setThumbnailScrollViewContentWidth(double width);
    // Draws the four pictures at their fixed sizes and stores them at once.
    void loadPainterImages();
    void checkIsSelectionValid();

signals:
    void stateChanged();

private:
    void update(const std::function<void(ThumbnailSliderState&)>& change);

    QPointer<VideoEditorNotifier> m_editor;
    ThumbnailSliderState m_state;
};

} // namespace vandrel::trim_editor
