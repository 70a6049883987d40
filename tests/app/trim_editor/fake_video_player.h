/*
 * A test player whose position and playing state change only through its own methods, at a fixed
 * length and 320×240 size. Every change emits valueChanged, so listeners react as they would to
 * real playback. The seeks and pauses members record calls for tests to check. advanceTo moves the
 * position without recording a seek, which is how a test simulates playback reaching that point.
 */
#pragma once

#include "app/trim_editor/video_player.h"

#include <QList>

namespace vandrel::test_support {

// A player the test moves by hand: it records seeks and reports every change like a real one.
class FakeVideoPlayer : public trim_editor::VideoPlayer {
public:
    explicit FakeVideoPlayer(trim_editor::Duration length, QObject* parent = nullptr)
        : VideoPlayer(parent)
        , m_length(length)
    {
    }

    // Completes at once and always reports success.
    QCoro::Task<bool> initialize() override
    {
        m_initialized = true;
        co_return true;
    }
    bool isInitialized() const override { return m_initialized; }
    bool isPlaying() const override { return m_playing; }
    trim_editor::Duration position() const override { return m_position; }
    trim_editor::Duration duration() const override { return m_length; }
    QSize size() const override { return { 320, 240 }; }

    void play() override
    {
        m_playing = true;
        emit valueChanged();
    }
    void pause() override
    {
        ++pauses;
        m_playing = false;
        emit valueChanged();
    }
    void seekTo(trim_editor::Duration position) override
    {
        seeks.append(position);
        m_position = position;
        emit valueChanged();
    }
    // Playback reaching a position.
    void advanceTo(trim_editor::Duration position)
    {
        m_position = position;
        emit valueChanged();
    }

    QList<trim_editor::Duration> seeks;
    int pauses = 0;

private:
    trim_editor::Duration m_length;
    trim_editor::Duration m_position { 0 };
    bool m_playing = false;
    bool m_initialized = false;
};

} // namespace vandrel::test_support
