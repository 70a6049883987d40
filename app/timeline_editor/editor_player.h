#pragma once

#include "app/timeline_editor/editor_duration.h"

#include <QCoroTask>
#include <QObject>
#include <QSize>
#include <QString>

class QWidget;

namespace vandrel::timeline_editor {

// The editor's video player of one file, as the page and the timeline need it. valueChanged()
// follows every change of state, position or duration.
class EditorPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual const QString& file() const = 0;
    // Loads the file; true once the player knows the video's duration.
    virtual QCoro::Task<bool> initialize() = 0;
    virtual bool isInitialized() const = 0;
    virtual Duration duration() const = 0;
    virtual Duration position() const = 0;
    virtual bool isPlaying() const = 0;
    // Played through to the end.
    virtual bool isCompleted() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // Finishes once the player shows the new position.
    virtual QCoro::Task<void> seekTo(Duration position) = 0;
    // The picture on screen; null before the first one.
    virtual QWidget* view() = 0;
    // The picture's size; empty while unknown.
    virtual QSize videoSize() const { return {}; }

signals:
    void valueChanged();
};

} // namespace vandrel::timeline_editor
