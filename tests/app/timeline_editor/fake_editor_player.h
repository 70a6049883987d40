/*
 * Stands in for the editor player: it plays no media, and a test drives its state directly.
 * setPlaying and setPosition change the fields and emit valueChanged, and initialize marks the
 * player ready the same way. seekTo appends each requested position to the public seeks list and
 * moves the position there before it returns, so a test can check both the order of its seeks and
 * where playback stands.
 */
#pragma once

#include "app/timeline_editor/editor_player.h"

#include <QList>
#include <QWidget>

namespace vandrel::test_support {

// A player whose state the test sets; seeks are recorded and take effect at once.
class FakeEditorPlayer : public timeline_editor::EditorPlayer {
public:
    explicit FakeEditorPlayer(QString file = QStringLiteral("video.mp4"), timeline_editor::Duration duration = {})
        : m_file(std::move(file))
        , m_duration(duration)
    {
    }

    const QString& file() const override { return m_file; }
    QCoro::Task<bool> initialize() override
    {
        m_initialized = true;
        emit valueChanged();
        co_return true;
    }
    bool isInitialized() const override { return m_initialized; }
    timeline_editor::Duration duration() const override { return m_duration; }
    timeline_editor::Duration position() const override { return m_position; }
    bool isPlaying() const override { return m_playing; }
    bool isCompleted() const override { return m_completed; }
    void play() override { setPlaying(true); }
    void pause() override { setPlaying(false); }
    QCoro::Task<void> seekTo(timeline_editor::Duration position) override
    {
        seeks << position;
        m_position = position;
        co_return;
    }
    QWidget* view() override { return &m_view; }

    void setPlaying(bool playing)
    {
        m_playing = playing;
        emit valueChanged();
    }
    void setPosition(timeline_editor::Duration position)
    {
        m_position = position;
        emit valueChanged();
    }

    // Every position passed to seekTo, kept in call order, duplicates included.
    QList<timeline_editor::Duration> seeks;

private:
    QString m_file;
    timeline_editor::Duration m_duration;
    timeline_editor::Duration m_position {};
    bool m_initialized = false;
    bool m_playing = false;
    bool m_completed = false;
    // Owned by the fake and returned by view(), so the pointer stays valid as long as the player
    // lives.
    QWidget m_view;
};

} // namespace vandrel::test_support
