/*
 * Each run() replaces the pending action and restarts the single-shot timer: with 300 ms and calls
 * at 0 and 200 ms, only the second action runs, at 500 ms.
 */
#include "app/timeline_editor/debouncer.h"

namespace vandrel::timeline_editor {

Debouncer::Debouncer(int milliseconds, QObject* parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(milliseconds);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_action) {
            m_action();
        }
    });
}

void Debouncer::run(std::function<void()> action)
{
    m_action = std::move(action);
    m_timer.start();
}

} // namespace vandrel::timeline_editor
