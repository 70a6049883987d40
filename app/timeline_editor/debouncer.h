#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace vandrel::timeline_editor {

// Runs the last action given once no new one has come for the interval.
class Debouncer : public QObject {
    Q_OBJECT
public:
    explicit Debouncer(int milliseconds, QObject* parent = nullptr);

    void run(std::function<void()> action);
    void cancel() { m_timer.stop(); }

private:
    QTimer m_timer;
    std::function<void()> m_action;
};

} // namespace vandrel::timeline_editor
