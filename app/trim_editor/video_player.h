#pragma once

#include "app/trim_editor/editor_duration.h"

#include <QCoroTask>
#include <QObject>
#include <QSize>

class QVideoFrame;

namespace vandrel::trim_editor {

// The player of the video on screen, as the page and the slider drive it.
class VideoPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Loads the file; false when it cannot be played.
    virtual QCoro::Task<bool> initialize() = 0;
    virtual bool isInitialized() const = 0;
    virtual bool isPlaying() const = 0;
    virtual Duration position() const = 0;
    virtual Duration duration() const = 0;
    // The picture's size; its height / width is the slider's frame shape.
    virtual QSize size() const = 0;
    double aspectRatio() const
    {
        const QSize s = size();
        return s.isEmpty() ? 16.0 / 9.0 : double(s.width()) / s.height();
    }

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seekTo(Duration position) = 0;

signals:
    // Any change of position, playback state or size.
    void valueChanged();
    void frameChanged(const QVideoFrame& frame);
};

} // namespace vandrel::trim_editor
